/*
 * Answers the database-list questions with fixed results: the name functions give the whole path
 * back, the checks and updates report false, and the texts come back empty. StructureOlder alone
 * computes something, by comparing the two versions with `<`.
 */
#include "baselist.h"

namespace kv::core {

QString baseFileName(const QString &path) { return path; }
QString baseShortName(const QString &path) { return path; }
bool isDatabasePath(const QString &) { return false; }
bool StructureOlder(const schema::Version &stored, const schema::Version &program) { return stored < program; }
QString structureUpdateQuestion(const QString &, const schema::Version &, const schema::Version &) { return {}; }
bool BaseListRead() { return false; }
bool BaseCheck(const QString &, QString &, bool &, QString &, bool, bool, bool) { return false; }
bool BaseStructUpdate(const QString &, const QString &, const QString &) { return false; }
QString wizardProgramPath() { return {}; }
bool BaseListAdd() { return false; }

}  // namespace kv::core
