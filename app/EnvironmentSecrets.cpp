#include "EnvironmentSecrets.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

void wipe(std::optional<QString>& secret)
{
    // The string is not shared (nothing here hands out a copy that outlives the call), so data()
    // reaches the bytes it holds and not a fresh copy.
    if (secret && !secret->isEmpty())
        sodium_memzero(secret->data(), static_cast<size_t>(secret->size()) * sizeof(QChar));
    secret.reset();
}

} // namespace

EnvironmentSecrets EnvironmentSecrets::take()
{
    EnvironmentSecrets secrets;
    secrets.operatorPassword_ = takeVariable("KSV_PASSWORD");
    secrets.newPassword_ = takeVariable("KSV_NEW_PASSWORD");
    secrets.databasePassword_ = takeVariable("KSV_DB_PASSWORD");
    return secrets;
}

EnvironmentSecrets::~EnvironmentSecrets()
{
    wipe(operatorPassword_);
    wipe(newPassword_);
    wipe(databasePassword_);
}

void EnvironmentSecrets::forgetOperatorPassword()
{
    wipe(operatorPassword_);
}

void EnvironmentSecrets::forgetDatabasePassword()
{
    wipe(databasePassword_);
}

std::optional<QString> EnvironmentSecrets::takeVariable(const char* name)
{
    const std::size_t nameLength = std::strlen(name);
    std::vector<char*> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, name, nameLength) == 0 && (*entry)[nameLength] == '=')
            entries.push_back(*entry);
    }
    if (entries.empty())
        return std::nullopt;
    std::optional<QString> value = QString::fromLocal8Bit(entries.front() + nameLength + 1);
    // unsetenv only takes the entries out of the list: the "NAME=value" bytes stay where they
    // were, in the block the kernel shows as /proc/<pid>/environ, until they are overwritten.
    ::unsetenv(name);
    for (char* text : entries)
        sodium_memzero(text, std::strlen(text));
    return value;
}
