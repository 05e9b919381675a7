// Every control name the program's sources ask for is a control of the window (or report)
// it is asked of, so that no handler is written against a name that never comes.
//
// The sources are read as text. A string literal naming a layout where a window is made or
// recognised (`WindowController("UpdateCategory")`, `Window w("_PagesToPrint_")`,
// `findLayout("_ReportProgress_")`, `w->name() == "BrowseWebsites"`) starts that window's
// part of the file; every literal "?NAME" after it is one of its controls, and a use name
// given to `.bind("LOC:PWORD", ...)` one of its use variables. Code above the file's first
// window (a base class several windows share) may use a control of any window the file
// makes. Reports place their controls in code, under names of their own ("?STRING16:2" is a
// second ?STRING16): `.text(band, "?NAME", ...)` and its kin define one, and
// `.print("?DETAIL")`, `.setText("?NAME", ...)` and `.textOf("?NAME")` look one up among
// them. Class code that names no window of its own serves the windows `served` lists for
// its file, and every name it asks for is in each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/ui/layout.h"

namespace {

struct Source {
  std::string path;
  std::string text;
};

struct Literal {
  std::size_t at;  // in Scanned::code
  std::string text;
  bool raw;
};

// The code without its comments, each literal left as "" (with its line breaks), and the
// literals.
struct Scanned {
  std::string code;
  std::vector<Literal> literals;
  int lineOf(std::size_t at) const {
    return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
  }
};

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

Scanned scan(const std::string& s) {
  Scanned out;
  const std::size_t n = s.size();
  auto keepBreaks = [&](std::size_t from, std::size_t to) {
    out.code.append(static_cast<std::size_t>(
                        std::count(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to), '\n')),
                    '\n');
  };
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    const char next = i + 1 < n ? s[i + 1] : '\0';
    if (c == '/' && next == '/') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && next == '*') {
      std::size_t end = s.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      keepBreaks(i, end);
      out.code += ' ';
      i = end;
    } else if (c == 'R' && next == '"' && (i == 0 || !identChar(s[i - 1]))) {
      const std::size_t open = s.find('(', i + 2);
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      std::size_t end = s.find(close, open);
      if (end == std::string::npos) end = n;
      out.literals.push_back({out.code.size(), s.substr(open + 1, end - open - 1), true});
      out.code += "\"\"";
      keepBreaks(i, end);
      i = std::min(n, end + close.size());
    } else if (c == '"') {
      std::string text;
      for (++i; i < n && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < n) ++i;
        text += s[i];
      }
      out.literals.push_back({out.code.size(), text, false});
      out.code += "\"\"";
      ++i;
    } else if (c == '\'' && (i == 0 || !identChar(s[i - 1]))) {
      // A character literal ('"' among them); a quote after a digit separates digits.
      for (++i; i < n && s[i] != '\''; ++i)
        if (s[i] == '\\') ++i;
      out.code += "' '";
      ++i;
    } else {
      out.code += c;
      ++i;
    }
  }
  return out;
}

// Whether the code just before a literal ends as `pattern` does.
bool before(const Scanned& s, const Literal& l, const std::regex& pattern) {
  const std::size_t from = l.at > 80 ? l.at - 80 : 0;
  return std::regex_search(s.code.substr(from, l.at - from), pattern);
}

const std::regex kReportDefinition(R"((\.|->)(text|field|line|pageNumber)\(\s*\w+\s*,\s*$|(\.|->)detail\(\s*$)");
const std::regex kReportLookup(R"((\.|->)(print|setText|textOf)\(\s*$)");
const std::regex kUseBinding(R"((\.|->)bind\(\s*$)");
const std::regex kLayoutRegistered(R"(registerLayout\(\s*$)");
const std::regex kWindowNamed(R"((\(|==|!=)\s*$)");

bool controlName(const std::string& t) {
  return t.size() > 1 && t[0] == '?' && std::isalpha(static_cast<unsigned char>(t[1]));
}

struct Check {
  std::vector<std::string> problems;  // "file:line: ..."
  int lookups = 0;
};

// `layouts`: by procedure name, letter case folded. Layouts the sources register in code are
// added from their text. `served`: by file, the windows its class code serves.
Check check(const std::vector<Source>& sources, std::map<std::string, pf::Layout> layouts,
            const std::map<std::string, std::vector<std::string>>& served = {}) {
  Check out;
  std::vector<Scanned> scanned;
  std::set<std::string> reportControls;
  for (const Source& src : sources) {
    scanned.push_back(scan(src.text));
    const Scanned& s = scanned.back();
    for (std::size_t k = 0; k < s.literals.size(); ++k) {
      const Literal& l = s.literals[k];
      if (before(s, l, kReportDefinition)) reportControls.insert(pf::lower(l.text));
      if (before(s, l, kLayoutRegistered) && k + 1 < s.literals.size() && s.literals[k + 1].raw)
        layouts[pf::lower(l.text)] = pf::parseLayout(s.literals[k + 1].text);
    }
  }
  auto has = [&](const std::string& layout, const std::string& name, bool use) {
    for (const pf::Control& c : layouts.at(layout).controls)
      if (pf::lower(use ? c.use : c.name) == pf::lower(name)) return true;
    return false;
  };
  for (std::size_t f = 0; f < sources.size(); ++f) {
    const Scanned& s = scanned[f];
    // The window of each literal: the last one named before it; none yet: any of the file's.
    std::vector<std::string> fileWindows, windowAt(s.literals.size());
    for (std::size_t k = 0; k < s.literals.size(); ++k) {
      const Literal& l = s.literals[k];
      if (layouts.count(pf::lower(l.text)) && before(s, l, kWindowNamed)) fileWindows.push_back(pf::lower(l.text));
      windowAt[k] = fileWindows.empty() ? std::string() : fileWindows.back();
    }
    for (std::size_t k = 0; k < s.literals.size(); ++k) {
      const Literal& l = s.literals[k];
      const bool use = before(s, l, kUseBinding) && !controlName(l.text);
      if (!use && (!controlName(l.text) || before(s, l, kReportDefinition))) continue;
      ++out.lookups;
      const std::string at = sources[f].path + ":" + std::to_string(s.lineOf(l.at)) + ": ";
      if (!use && before(s, l, kReportLookup)) {
        if (!reportControls.count(pf::lower(l.text)))
          out.problems.push_back(at + l.text + " is no control of any report");
        continue;
      }
      if (auto it = served.find(sources[f].path); it != served.end()) {
        for (const std::string& w : it->second)
          if (!has(pf::lower(w), l.text, use)) out.problems.push_back(at + l.text + " is no control of " + w);
        continue;
      }
      std::vector<std::string> candidates = windowAt[k].empty() ? fileWindows : std::vector{windowAt[k]};
      if (candidates.empty()) {
        out.problems.push_back(at + l.text + " is looked up where no window is named");
        continue;
      }
      if (std::none_of(candidates.begin(), candidates.end(),
                       [&](const std::string& w) { return has(w, l.text, use); })) {
        std::string names;
        for (const std::string& w : candidates) names += (names.empty() ? "" : " or ") + layouts.at(w).window.name;
        out.problems.push_back(at + l.text + (use ? " is the use of no control of " : " is no control of ") + names);
      }
    }
  }
  return out;
}

std::map<std::string, pf::Layout> shippedLayouts() {
  std::map<std::string, pf::Layout> out;
  for (const std::string& name : pf::layoutNames()) out[pf::lower(name)] = pf::findLayout(name);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

const char* kDialog = R"(
window Dialog plain "Dialog" size 100,40
  entry ?LOC:NAME at 4,4 size 60,10
  button ?OK "&OK" at 4,20 size 40,14
end
)";
const char* kOther = R"(
window Other plain "Other" size 100,40
  button ?CLOSE "&Close" at 4,20 size 40,14
end
)";

TEST(ControlNames, TheCheckFindsEveryNameItsWindowOrReportLacks) {
  std::map<std::string, pf::Layout> layouts{{"dialog", pf::parseLayout(kDialog)}, {"other", pf::parseLayout(kOther)}};
  struct Case {
    const char* name;
    const char* source;
    std::vector<std::string> problems;
    const char* path = "d.cpp";
  };
  const Case cases[] = {
      {"names of its window, any letter case",
       "D() : WindowController(\"Dialog\") {}\nint a = feq(\"?OK\"), b = feq(\"?loc:name\");",
       {}},
      {"a misspelt name",
       "D() : WindowController(\"Dialog\") {}\nvoid f() {\n  win().select(feq(\"?OKK\"));\n}",
       {"d.cpp:3: ?OKK is no control of Dialog"}},
      {"a name in a table of names",
       "Window w(\"Dialog\");\nfor (const char* c : {\"?OK\", \"?CANCEL\"}) w.disable(w.feq(c));",
       {"d.cpp:2: ?CANCEL is no control of Dialog"}},
      {"a control of the file's other window",
       "Window w(\"Dialog\");\nw.feq(\"?OK\");\nWindow v(\"Other\");\nv.feq(\"?OK\");",
       {"d.cpp:4: ?OK is no control of Other"}},
      {"a window recognised by its name", "Window w(\"Dialog\");\nif (x->name() == \"Other\") x->feq(\"?CLOSE\");", {}},
      {"code above the windows may use a control of either",
       "int f() { return feq(\"?CLOSE\") + feq(\"?OK\") + feq(\"?NONE\"); }\n"
       "A() : Base(\"Dialog\") {}\nB() : Base(\"Other\") {}",
       {"d.cpp:1: ?NONE is no control of Dialog or Other"}},
      {"a use name bound, and one no control uses",
       "Window w(\"Dialog\");\nw.bind(\"LOC:NAME\", use(a));\nw.bind(\"LOC:NAMES\", use(b));",
       {"d.cpp:3: LOC:NAMES is the use of no control of Dialog"}},
      {"a name looked up where no window is named",
       "int f = w.feq(\"?OK\");",
       {"d.cpp:1: ?OK is looked up where no window is named"}},
      {"class code serving windows named elsewhere",
       "int f = w.feq(\"?OK\") + w.feq(\"?CLOSE\");",
       {"served.h:1: ?CLOSE is no control of Dialog"},
       "served.h"},
      {"comments and messages are not names",
       "Window w(\"Dialog\");\n// w.feq(\"?GONE\")\n/* \"?GONE\" */ message(\"Go on?\", \"?\");",
       {}},
      {"a report's controls, repeated names among them, are its own",
       "Window w(\"Dialog\");\nr.text(h, \"?STRING16\", \"All\", 1, 2, 3, 4);\n"
       "r.text(f, \"?STRING16:2\", note, 1, 2, 3, 4);\nauto& d = r.detail(\"?DETAIL\", 203, 8);\n"
       "r.print(\"?DETAIL\");\nREPORT->setText(\"?STRING16:2\", \"x\");\nr.print(\"?DETAILS\");",
       {"d.cpp:7: ?DETAILS is no control of any report"}},
      {"a layout registered in the code",
       "registerLayout(\"Find\", R\"(\nwindow Find plain \"Find\" size 9,9\n  button ?Next \"N\" at 1,1 size "
       "4,4\n)\");\n"
       "Window w(\"Find\");\nw.feq(\"?Next\");\nw.feq(\"?Prev\");",
       {"d.cpp:7: ?Prev is no control of Find"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Check got = check({{c.path, c.source}}, layouts, {{"served.h", {"Dialog"}}});
    EXPECT_EQ(joined(got.problems), joined(c.problems));
  }
}

TEST(ControlNames, EveryNameTheSourcesAskForIsInItsWindowOrReport) {
  std::vector<Source> sources;
  const std::filesystem::path top = QB_SOURCE_DIR;
  for (const char* dir : {"data", "shell", "sites", "reports", "maintenance", "platform/classes", "platform/report"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(top / dir)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      sources.push_back({std::filesystem::relative(e.path(), top).string(), text.str()});
    }
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
  // Class code whose windows are made in other files: the viewer's hosts, and the reports'
  // passes, which run in the standard progress window.
  const std::map<std::string, std::vector<std::string>> served{
      {"platform/classes/text_viewer_window.h", {"ViewLicence", "ViewSaveCSV"}},
      {"reports/report_pass.cpp", {"_ReportProgress_"}},
  };
  Check got = check(sources, shippedLayouts(), served);
  EXPECT_EQ(joined(got.problems), "");
  // The scan itself still sees the program's names.
  EXPECT_GT(got.lookups, 400);
}

}  // namespace
