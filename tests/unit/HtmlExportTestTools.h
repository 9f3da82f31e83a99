#pragma once
// Writing pages as HTML and reading the file back through a real HTML parser
// (Python's), so a text that broke out of its element shows as markup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "render/HtmlExport.h"

namespace kolvex::testing {

// The system's Python, which carries the Debian modules the tests read files with.
inline std::string SystemPython() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline bool OnPath(const std::string& program) {
  return RunCommand("command -v " + program + " 2>/dev/null").find(program) != std::string::npos;
}

// Runs headless Chromium on the HTML file with the extra arguments (a
// screenshot, a print to PDF), with a profile of its own in profileDir.
inline void RunChromium(const std::string& html, const std::string& profileDir,
                        const std::string& arguments) {
  std::string command =
      "timeout 120 chromium --headless --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update "
      "--disable-sync --hide-scrollbars --user-data-dir='" +
      profileDir + "' ";
  if (geteuid() == 0) command += "--no-sandbox ";
  RunCommand(command + arguments + " 'file://" + html + "' >/dev/null 2>&1");
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Prints, as JSON, what a browser would build from the file: the title, the
// elements no export should contain, the sections with their style and the
// tags of their children, the text lines, the picture symbols and their uses,
// and the sizes of the named pages for printing.
constexpr char kHtmlOutlineScript[] = R"PY(
import json, re, sys
from html.parser import HTMLParser
VOID = {"meta", "link", "br", "img", "input", "hr"}
class Outline(HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack, self.out = [], {"title": "", "tags": {}, "css": "", "sections": [],
                                    "lines": [], "clips": [], "symbols": [], "uses": []}
        self.line = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.out["tags"][tag] = self.out["tags"].get(tag, 0) + 1
        cls = (a.get("class") or "").split()
        if self.stack and self.stack[-1][0] == "section":
            self.out["sections"][-1]["children"].append(tag)
        if tag == "section":
            style = dict(p.split(":", 1) for p in a.get("style", "").split(";") if p)
            self.out["sections"].append({"style": style, "children": []})
        elif tag == "div" and "c" in cls:
            self.out["clips"].append(a.get("style", ""))
        elif tag == "div" and "l" in cls:
            self.line = {"class": a.get("class"), "style": a.get("style", ""), "text": ""}
        elif tag == "symbol":
            self.out["symbols"].append({"id": a.get("id"), "href": ""})
        elif tag == "image" and self.out["symbols"]:
            self.out["symbols"][-1]["href"] = a.get("href", "")
        elif tag == "use":
            self.out["uses"].append(a.get("href"))
        if tag not in VOID:
            self.stack.append((tag, cls))
    def handle_endtag(self, tag):
        if tag in VOID:
            return
        while self.stack:
            top = self.stack.pop()[0]
            if top == tag:
                break
        if tag == "div" and self.line is not None:
            self.out["lines"].append(self.line)
            self.line = None
    def handle_data(self, data):
        if self.stack and self.stack[-1][0] == "title":
            self.out["title"] += data
        elif self.stack and self.stack[-1][0] == "style":
            self.out["css"] += data
        elif self.line is not None:
            self.line["text"] += data
p = Outline()
p.feed(open(sys.argv[1], encoding="utf-8").read())
p.close()
p.out["pages"] = {m[0]: [float(m[1]), float(m[2])] for m in
                  re.findall(r"@page (\w+)\{size:([\d.]+)mm ([\d.]+)mm;margin:0\}", p.out["css"])}
print(json.dumps(p.out))
)PY";

class HtmlExportFixture : public ::testing::Test {
 protected:
  // Exports the pages and returns the file's outline.
  nlohmann::json Export(const std::vector<Page>& pages, const DocumentTotals& totals = {},
                        const HtmlOptions& options = {}) {
    EXPECT_EQ(ExportHtml(PageList(pages), totals, html_, options), static_cast<int>(pages.size()));
    return Outline(html_);
  }

  nlohmann::json Outline(const std::string& path) {
    std::string script = dir_ / "outline.py";
    std::ofstream(script) << kHtmlOutlineScript;
    std::string output = RunCommand(SystemPython() + " " + script + " '" + path + "'");
    nlohmann::json outline = nlohmann::json::parse(output, nullptr, false);
    EXPECT_FALSE(outline.is_discarded()) << output;
    return outline;
  }

  static Page OnePage(std::vector<PageItem> items, double width = 210, double length = 297) {
    Page page;
    page.WidthMM = width;
    page.LengthMM = length;
    page.Items = std::move(items);
    return page;
  }

  TempDir dir_;
  std::string html_ = dir_ / "out.html";
};

}  // namespace kolvex::testing
