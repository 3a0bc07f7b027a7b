#pragma once

#include "core/error_report.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/mail/desktop_mail.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"

#include "support/test_dirs.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace kv::test {

// Records every report instead of showing the dialog.
class RecordingPresenter final : public core::ErrorPresenter {
public:
    void present(const core::ErrorReport &report) override { reports.append(report); }
    QStringList procedures() const
    {
        QStringList names;
        for (const core::ErrorReport &r : reports)
            names.append(r.procedure);
        return names;
    }
    QList<core::ErrorReport> reports;
};

// A desktop that records what it was handed and answers as told.
class FakeDesktop final : public mail::Desktop {
public:
    struct Launch {
        QString program;
        QStringList arguments;
    };

    mail::LaunchResult openUrl(const QUrl &url, LateEnd lateEnd) override
    {
        urls.append(url);
        lateEnds.append(std::move(lateEnd));
        return urlResult;
    }
    mail::LaunchResult launch(const QString &program, const QStringList &arguments) override
    {
        launches.append({program, arguments});
        return launchResult;
    }
    mail::LaunchResult launchWatched(const QString &program, const QStringList &arguments, LateEnd lateEnd) override
    {
        lateEnds.append(std::move(lateEnd));
        return launch(program, arguments);
    }

    QList<QUrl> urls;
    QList<Launch> launches;
    QList<LateEnd> lateEnds;  // of the links and watched launches, for the ones still running after the wait
    mail::LaunchResult urlResult{mail::LaunchResult::Status::Finished, 0};
    mail::LaunchResult launchResult{mail::LaunchResult::Status::Finished, 0};
};

// Sets an environment variable for the lifetime of the object.
class EnvOverride {
public:
    EnvOverride(const char *name, const QString &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
        m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Every core test runs in a session of its own (no database, no user, fresh program settings)
// on its own settings store, state folder, dialogs, error reports and desktop.
class CoreTest : public ::testing::Test {
protected:
    CoreTest()
    {
        session.dialogs = &dialogs;
        session.desktop = &desktop;
    }

    core::Session session;
    core::SessionScope sessionScope{session};
    TempDir dir;
    settings::Registry registry{dir.file(QStringLiteral("registry.json"))};
    core::RegistryOverride registryOverride{registry};
    EnvOverride stateHome{"XDG_STATE_HOME", dir.file(QStringLiteral("state"))};
    ui::ScriptedDialogs dialogs;
    RecordingPresenter errors;
    core::ErrorPresenterOverride errorsOverride{errors};
    FakeDesktop desktop;
    mail::DesktopOverride desktopOverride{desktop};
};

}  // namespace kv::test
