// measure_child.cpp - onlineupload-bench-measure: runs one command as a fresh process and writes
// its wall time, CPU time (user + sys, and each) and peak RSS, from wait4, to a file. Small on
// purpose: the child's peak RSS before exec is this program's, far below any client measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: onlineupload-bench-measure FIGURES_FILE COMMAND [ARG...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("onlineupload-bench-measure: exec");
    _exit(127);
  }
  if (child < 0) return 2;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 2;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
  const double system = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 2;
  std::fprintf(out, "wall_s=%.6f cpu_s=%.6f user_s=%.6f sys_s=%.6f maxrss_kib=%ld minflt=%ld\n",
               wall, user + system, user, system, usage.ru_maxrss, usage.ru_minflt);
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
