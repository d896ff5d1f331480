#pragma once

#include <QString>

// Whether a settings file is an INI text at all. QSettings reads whatever it is given and keeps
// what looks like a value, so a damaged or foreign file would quietly give the defaults; ksv-host
// asks first and says what is wrong.
//
// Empty when the file is UTF-8 text of at most kMaxSettingsFileSize bytes whose every line is
// blank, a comment (";" or "#"), a section ("[name]"), a value ("name=value") or the rest of a
// value whose line ended with a backslash, and whose every section and key is one the host knows
// (SettingsKeys), each key under its section and given once; otherwise what is wrong with it, to
// follow "O arquivo de configuração '...' ", naming the line and the nearest known name.
QString SettingsFileProblem(const QString& fileName);

// A settings file is a few dozen lines; anything past this is not one.
inline constexpr qint64 kMaxSettingsFileSize = 1024 * 1024;
