// quillbox-gen N: adds N made-up websites to the data files of the current folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generator.h"
#include "data/access.h"

int main(int argc, char** argv) {
  // N is required and SEED is optional. With any other argument count, n stays -1 and the usage
  // text is printed. A non-numeric N is read by atoll as 0.
  long long n = argc == 2 || argc == 3 ? std::atoll(argv[1]) : -1;
  if (n < 0 || (argc == 3 && std::atoll(argv[2]) <= 0)) {
    std::fprintf(stderr, "usage: quillbox-gen N [SEED]\n"
                         "Adds N websites to wsites.tps (and their categories to Category.tps)\n"
                         "in the current folder, creating the files when missing.\n");
    return 2;
  }
  // Leaving out SEED gives 1, the same default as makeWebsites, so the same websites are produced.
  std::uint64_t seed = argc == 3 ? static_cast<std::uint64_t>(std::atoll(argv[2])) : 1;
  auto sites = qb::bench::makeWebsites(n, seed);
  std::string error;
  qb::bench::FrameStats stats;
  pf::Err code = qb::bench::writeWebsites(sites, &error, &stats);
  // This releases the access objects that writeWebsites made, whether or not the write succeeded.
  FreeThreadAccess();
  if (code != pf::Err::None) {
    std::fprintf(stderr, "quillbox-gen: %s\n", error.c_str());
    return 1;
  }
  std::printf("%lld websites written in %d transactions\n", static_cast<long long>(stats.records), stats.frames);
  return 0;
}
