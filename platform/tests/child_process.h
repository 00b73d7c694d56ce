#ifndef KAVO_PLATFORM_TESTS_CHILD_PROCESS_H
#define KAVO_PLATFORM_TESTS_CHILD_PROCESS_H

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kavo_platform::tests {

// A program run in a process of its own, with its stdout and stderr read through pipes. A child still
// running when the object goes is killed.
class Child_Process {
public:
    // `environment` changes this process's environment for the child: "NAME=value" sets, "NAME" unsets.
    Child_Process(const std::string& path, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment)
    {
        std::vector<std::string> variables = changed_environment(environment);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> words{path};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        // The child starts with the default signal actions, whatever the test runner set.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    ~Child_Process()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {out_, err_})
            if (fd >= 0)
                close(fd);
    }

    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line the child writes on stdout, without its newline; empty when none comes in time.
    std::string read_line(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t end = out_text_.find('\n');
            if (end != std::string::npos) {
                std::string line = out_text_.substr(0, end);
                out_text_.erase(0, end + 1);
                return line;
            }
            if (!read_some(out_, out_text_, deadline))
                return std::string();
        }
    }

    // The child's wait status once it has ended, or nothing when it still runs after `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else if (std::chrono::steady_clock::now() >= deadline)
                break;
            else
                poll(nullptr, 0, 5);
        }
        return status_;
    }

    // Everything the child wrote on stderr, once it has ended.
    std::string error_text()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (read_some(err_, err_text_, deadline)) {
        }
        return err_text_;
    }

private:
    static std::vector<std::string> changed_environment(const std::vector<std::string>& changes)
    {
        auto name_of = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            bool changed = false;
            for (const std::string& change : changes)
                changed = changed || name_of(change) == name_of(*variable);
            if (!changed)
                variables.push_back(*variable);
        }
        for (const std::string& change : changes)
            if (change.find('=') != std::string::npos)
                variables.push_back(change);
        return variables;
    }

    // Appends what the pipe holds once it is readable; false at its end or at the deadline.
    static bool read_some(int fd, std::string& text, std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        text.append(buffer, static_cast<size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string out_text_;
    std::string err_text_;
    std::optional<int> status_;
};

}

#endif
