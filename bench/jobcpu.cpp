// jobcpu COMMAND: runs COMMAND through /bin/sh and prints its wall time and
// the CPU time (user and system) of the job and everything it waited for,
// in seconds with microseconds, from the kernel's own count of the child
// (wait4's resource usage): "WALL CPU". Exits with the command's status.
// Unlike time(1)'s two decimals, short jobs are not measured in 10 ms steps.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jobcpu 'COMMAND'\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("jobcpu: fork");
    return 2;
  }
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("jobcpu: wait4");
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::printf("%.6f %.6f\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
