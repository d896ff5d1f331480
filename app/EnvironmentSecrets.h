#pragma once

#include <QString>

#include <optional>

// The passwords a run without a person hands over in the environment: KSV_PASSWORD (the
// operator's), KSV_NEW_PASSWORD (for --set-password) and KSV_DB_PASSWORD (the server user's).
// Taking them removes each variable and overwrites its bytes where the process keeps its
// environment, so neither /proc/<pid>/environ nor a core dump holds them afterwards; the copies
// kept here are wiped when they are forgotten or this goes.
class EnvironmentSecrets {
public:
    static EnvironmentSecrets take();

    EnvironmentSecrets() = default;
    ~EnvironmentSecrets();
    EnvironmentSecrets(EnvironmentSecrets&&) = default;
    EnvironmentSecrets& operator=(EnvironmentSecrets&&) = delete;
    EnvironmentSecrets(const EnvironmentSecrets&) = delete;
    EnvironmentSecrets& operator=(const EnvironmentSecrets&) = delete;

    const std::optional<QString>& operatorPassword() const { return operatorPassword_; }
    const std::optional<QString>& newPassword() const { return newPassword_; }
    const std::optional<QString>& databasePassword() const { return databasePassword_; }

    // Once signed in the operator's password has done its work.
    void forgetOperatorPassword();
    // A database without a server password (a SQLite file) has no use for one.
    void forgetDatabasePassword();

    // Takes one variable out of the environment as described above; nothing when it is not set.
    static std::optional<QString> takeVariable(const char* name);

private:
    std::optional<QString> operatorPassword_;
    std::optional<QString> newPassword_;
    std::optional<QString> databasePassword_;
};
