// tiffrepair(option or file name, ...): rewrites palette PhotometricInterpretation
// values to RGB in place in each named TIFF file and prints a line per file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/mex_host.h"
#include "tiff/tiff_walk.h"

namespace {

void print_detail(void*, const char* text) { host::print("%s", text); }

// An option argument: "-" followed by letters; q or Q silences everything,
// v or V asks for detail messages, anything else is ignored. Silence, once
// asked for, wins over detail for the rest of the call.
void apply_option(const std::string& option, tiff::Settings& settings, bool& quiet) {
  for (std::size_t k = 1; k < option.size(); ++k) {
    const char c = option[k];
    if (c == 'q' || c == 'Q') quiet = true;
    if (c == 'v' || c == 'V') settings.verbose = true;
  }
  if (quiet) settings.verbose = false;
}

// "2x3", "1x0x2": the lengths of a character array, as a size is written.
std::string size_text(const host::Array* a) {
  std::string s;
  const int32_t n = host::dimension_count(a);
  for (int32_t d = 0; d < n; ++d) {
    if (d > 0) s += 'x';
    s += std::to_string(host::length(a, d));
  }
  return s;
}

// The rows of a character array stored column by column, as "[row;row]", so
// that a refused argument is shown the way it was written.
std::string rows_text(const std::string& stored, int32_t rows) {
  std::string s = "[";
  if (rows > 0) {
    const std::size_t m = static_cast<std::size_t>(rows);
    for (std::size_t r = 0; r < m; ++r) {
      if (r > 0) s += ';';
      for (std::size_t at = r; at < stored.size(); at += m) s += stored[at];
    }
  }
  return s + "]";
}

// A name with its zero characters written as \0, so that a refused name is
// shown whole instead of ending at the first of them.
std::string shown(const std::string& name) {
  std::string s;
  for (char c : name) {
    if (c == '\0')
      s += "\\0";
    else
      s += c;
  }
  return s;
}

// A character array of several rows is stored column by column, so its text
// would name a file other than any row written: it names none. Returns the
// line that says why, or "" for one row of text.
std::string why_not_one_row(const host::Array* arg, int argument) {
  if (host::dimension_count(arg) == 2 && host::rows(arg) <= 1) return std::string();
  return "Argument " + std::to_string(argument) + " is a " + size_text(arg) +
         " character array, not one row of text\n";
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
  tiff::Settings settings;  // fresh for every call
  bool quiet = false;       // the gateway's own: the walker never prints a summary
  if (nrhs < 1) host::fail("Expected at least one input file name.");
  // Refused before any file is touched: a result asked for could only be
  // missed after the files had been rewritten.
  if (nlhs > 0) host::fail("Too many output arguments: tiffrepair returns nothing.");

  const tiff::MessageSink sink{print_detail, nullptr};
  for (int k = 0; k < nrhs; ++k) {
    // A number or a cell has no text to take as a name; it names no file, so
    // nothing is opened for it and the walk goes on with the next argument.
    if (!host::is_char(prhs[k])) {
      if (!quiet) host::print("Skipping argument %d: not a character array\n", k + 1);
      continue;
    }
    // The whole text, however long: a name cut short could be that of
    // another file, which would then be rewritten in its place.
    const std::string text = host::text(prhs[k]);
    const std::string not_one_row = why_not_one_row(prhs[k], k + 1);
    if (!not_one_row.empty()) {
      if (!quiet)
        host::print("%sProblem opening file %s\n", not_one_row.c_str(),
                    shown(rows_text(text, host::rows(prhs[k]))).c_str());
      continue;
    }
    if (!text.empty() && text[0] == '-') {
      apply_option(text, settings, quiet);
      continue;
    }
    // The C library would end the name at its first zero character and open
    // the file named by what comes before.
    if (text.find('\0') != std::string::npos) {
      if (!quiet)
        host::print("Argument %d holds a NUL character, which cannot be part of a file name\n"
                    "Problem opening file %s\n",
                    k + 1, shown(text).c_str());
      continue;
    }

    const char* name = text.c_str();
    std::FILE* stream = std::fopen(name, "r+b");
    if (stream == nullptr) {
      if (!quiet) host::print("Problem opening file %s\n", name);
      continue;
    }
    tiff::FileState state;  // fresh for every file
    tiff::walk_tiff_file(stream, sink, settings, state);
    std::fclose(stream);

    if (quiet) continue;
    if (state.failed)
      host::print("Problem reading the file %s\n", name);
    else if (state.fixed)
      host::print("Fixed the file %s\n", name);
    else
      host::print("Nothing to fix in %s\n", name);
  }
}
