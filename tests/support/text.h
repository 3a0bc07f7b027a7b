#pragma once

#include <QString>

#include <string>

// A QString as gtest prints it in a failure.
inline std::string str(const QString &text)
{
    return text.toStdString();
}
