// Resource tree generator: qv_resgen --manifest M --texts T --out DIR
//   [--font TTF] [--lame PATH] [--contact-sheet PNG] [--stamp FILE] [--captions]
// --captions writes each picture's file name and captions across it.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/resgen/generator.h"

int main(int argc, char** argv) {
  resgen::Options opt;
  for (int i = 1; i < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--captions") {
      opt.captions = true;
      // A flag takes no value, so stepping back one leaves a net advance of one from the loop's i
      // += 2: with --captions at 3, i drops to 2 and the next pass reads 4.
      --i;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "qv_resgen: %s needs a value\n", k.c_str());
      return 2;
    }
    std::string v = argv[i + 1];
    if (k == "--manifest")
      opt.manifest = v;
    else if (k == "--texts")
      opt.texts = v;
    else if (k == "--out")
      opt.out = v;
    else if (k == "--font")
      opt.font = v;
    else if (k == "--lame")
      opt.lame = v;
    else if (k == "--contact-sheet")
      opt.contactSheet = v;
    else if (k == "--stamp")
      opt.stamp = v;
    else {
      std::fprintf(stderr, "qv_resgen: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  // Checked only after the loop, so the options may come in any order. An empty value counts as
  // missing, and a repeated option keeps its last value.
  if (opt.manifest.empty() || opt.texts.empty() || opt.out.empty()) {
    std::fprintf(stderr,
                 "usage: qv_resgen --manifest M --texts T --out DIR [--font TTF] [--lame PATH] "
                 "[--contact-sheet PNG] [--stamp FILE] [--captions]\n");
    return 2;
  }
  auto report = resgen::generate(opt);
  for (const auto& e : report.errors) std::fprintf(stderr, "qv_resgen: error: %s\n", e.c_str());
  std::printf("qv_resgen: %d files written, %d unchanged, %zu errors\n", report.written, report.unchanged,
              report.errors.size());
  SDL_Quit();
  // Exit code 1 means generation ran but reported errors, while 2 means a bad command line; the
  // summary above is printed in either case once generation has run.
  return report.errors.empty() ? 0 : 1;
}
