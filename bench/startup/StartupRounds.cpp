// ksv-startup-rounds: programs started in turn, round after round, each timed from its start to
// its end, with its peak resident set; and, in each round, the sign-in's password hashing on its
// own, in this process (bench/startup/startup.sh runs it).
//
//   ksv-startup-rounds --rounds N [--warm-ups W] [--hash] PROGRAMS
//
// PROGRAMS is a file of one program a line: its name, then its command's words, separated by tabs.
// Each round starts every program once, in the file's order on even rounds and the reverse on
// odd ones, so that a drift of the machine's load weighs on each alike. Their output goes to
// /dev/null; a program that fails stops the whole. --hash adds, in each round, one
// crypto_pwhash_str_verify of a password against its hash of the sign-in's limits (argon2id,
// libsodium's interactive limits), timed in this process: the hashing's own time.
//
// Prints, for each program and for the hashing:
//   name=NAME min_ms= median_ms= p95_ms= max_ms= rss_median_mib= rss_max_mib=
#include <sodium.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kProgramSeconds = 60;

struct Program {
    std::string name;
    std::vector<std::string> words;
    std::vector<double> milliseconds;
    std::vector<double> residentMib;
};

struct Options {
    int rounds = 30;
    int warmUps = 3;
    bool hash = false;
    std::string programsFile;
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "ksv-startup-rounds: %s\n", message.c_str());
    std::exit(1);
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--rounds" && hasValue)
            options.rounds = std::atoi(argv[++i]);
        else if (argument == "--warm-ups" && hasValue)
            options.warmUps = std::atoi(argv[++i]);
        else if (argument == "--hash")
            options.hash = true;
        else if (options.programsFile.empty() && argument.rfind("--", 0) != 0)
            options.programsFile = argument;
        else
            fail("usage: ksv-startup-rounds --rounds N [--warm-ups W] [--hash] PROGRAMS");
    }
    if (options.programsFile.empty() || options.rounds < 1)
        fail("usage: ksv-startup-rounds --rounds N [--warm-ups W] [--hash] PROGRAMS");
    return options;
}

std::vector<Program> readPrograms(const std::string& fileName)
{
    std::ifstream file(fileName);
    if (!file)
        fail("cannot read " + fileName);
    std::vector<Program> programs;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        Program program;
        std::string field;
        std::getline(fields, program.name, '\t');
        while (std::getline(fields, field, '\t'))
            program.words.push_back(field);
        if (program.words.empty())
            fail("no command for " + program.name);
        programs.push_back(std::move(program));
    }
    return programs;
}

double nowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Starts the program (fork and exec: a vfork-like start would count this process's own peak in
// the child's), waits for its end, at most kProgramSeconds; its wall time and peak resident set.
void runOnce(Program& program, bool keep)
{
    std::vector<char*> arguments;
    for (std::string& word : program.words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const double start = nowMilliseconds();
    const pid_t pid = fork();
    if (pid < 0)
        fail(std::string("cannot fork: ") + std::strerror(errno));
    if (pid == 0) {
        // A program that never ends (a message box waiting for someone) is ended by the alarm,
        // which outlives the exec, and counts as failed.
        alarm(kProgramSeconds);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(arguments.front(), arguments.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        fail("lost " + program.name);
    const double elapsed = nowMilliseconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(program.name + " failed (status " + std::to_string(status) + ")");
    if (!keep)
        return;
    program.milliseconds.push_back(elapsed);
    program.residentMib.push_back(double(usage.ru_maxrss) / 1024.0);
}

// One password and its hash of the sign-in's limits, made once.
struct HashedPassword {
    std::array<char, 33> password{};
    std::array<char, crypto_pwhash_STRBYTES> hash{};
};

HashedPassword makeHashedPassword()
{
    if (sodium_init() < 0)
        fail("libsodium did not start");
    HashedPassword made;
    randombytes_buf(made.password.data(), made.password.size() - 1);
    for (char& c : made.password)
        c = char('a' + (static_cast<unsigned char>(c) % 26));
    made.password.back() = '\0';
    if (crypto_pwhash_str(made.hash.data(), made.password.data(), made.password.size() - 1,
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        fail("libsodium could not hash");
    return made;
}

void verifyOnce(const HashedPassword& hashed, Program& record, bool keep)
{
    const double start = nowMilliseconds();
    const int result = crypto_pwhash_str_verify(hashed.hash.data(), hashed.password.data(),
                                                hashed.password.size() - 1);
    const double elapsed = nowMilliseconds() - start;
    if (result != 0)
        fail("the hash did not verify");
    if (keep)
        record.milliseconds.push_back(elapsed);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const auto rank = std::size_t(std::max(1.0, double(values.size()) * fraction + 0.999999));
    return values.at(std::min(rank, values.size()) - 1);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void report(const Program& program)
{
    const auto& times = program.milliseconds;
    std::printf("name=%s min_ms=%.1f median_ms=%.1f p95_ms=%.1f max_ms=%.1f", program.name.c_str(),
                *std::min_element(times.begin(), times.end()), median(times),
                percentile(times, 0.95), *std::max_element(times.begin(), times.end()));
    if (!program.residentMib.empty())
        std::printf(" rss_median_mib=%.1f rss_max_mib=%.1f", median(program.residentMib),
                    *std::max_element(program.residentMib.begin(), program.residentMib.end()));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    std::vector<Program> programs = readPrograms(options.programsFile);
    Program hashing{"hash", {"(in process)"}, {}, {}};
    const HashedPassword hashed = options.hash ? makeHashedPassword() : HashedPassword{};
    for (int round = 0; round < options.warmUps + options.rounds; ++round) {
        const bool keep = round >= options.warmUps;
        const bool forward = round % 2 == 0;
        if (options.hash && forward)
            verifyOnce(hashed, hashing, keep);
        for (std::size_t i = 0; i < programs.size(); ++i)
            runOnce(programs[forward ? i : programs.size() - 1 - i], keep);
        if (options.hash && !forward)
            verifyOnce(hashed, hashing, keep);
    }
    for (const Program& program : programs)
        report(program);
    if (options.hash)
        report(hashing);
    return 0;
}
