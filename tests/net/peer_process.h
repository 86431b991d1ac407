// Peer programs for the interop tests: started with their output in a file, waited for with
// a limit, and ended by their own process id if they outlive it.
#ifndef VTDIC_TESTS_NET_PEER_PROCESS_H
#define VTDIC_TESTS_NET_PEER_PROCESS_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

class PeerProcess {
public:
  // Starts program with its arguments, standard output and error going to the log file.
  // With openInput its standard input is a pipe held open until Stop (programs such as
  // openssl s_server end when their input ends).
  PeerProcess(const std::vector<std::string> &arguments, const std::string &log,
              bool openInput = false)
      : m_log(log) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int input[2] = {-1, -1};
    if (openInput && pipe2(input, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, input[0], 0);
      m_input = input[1];
    }
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (input[0] >= 0)
      close(input[0]);
  }
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess &) = delete;
  PeerProcess &operator=(const PeerProcess &) = delete;

  bool Started() const { return m_pid > 0; }
  // True once the process has ended; its exit status is then in Status().
  bool Finished() {
    if (m_pid <= 0)
      return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
      return false;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_pid = -1;
    return true;
  }
  int Status() const { return m_status; }
  // Ends the process if it still runs, and collects it.
  void Stop() {
    if (m_input >= 0)
      close(m_input);
    m_input = -1;
    if (m_pid <= 0)
      return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  std::string Output() const {
    std::ifstream in(m_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  pid_t m_pid = -1;
  int m_input = -1; // the write end of the program's input pipe
  int m_status = -1;
  std::string m_log;
};

#endif
