#pragma once
// Peak memory of one measured step, for the benchmarks that report it beside their MB/s.
#include <malloc.h>

#include <fstream>
#include <string>
#include <string_view>

namespace bench_memory {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where the system has none.
inline double status_kb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stod(line.substr(field.size() + 1));
  return 0.0;
}

// Starts a new peak and gives the resident size it starts from: the heap hands back what earlier
// rounds freed, then the kernel sets the high-water mark back to the present resident size.
inline double start_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return status_kb("VmRSS");
}

// kB the process grew to above `start` since start_peak.
inline double peak_above(double start) { return status_kb("VmHWM") - start; }

}  // namespace bench_memory
