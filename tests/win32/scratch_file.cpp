// The Windows scratch file under Wine: bytes come back, the file is gone once
// closed, a spool of pages past its limit reads back, and a missing temporary
// folder is an error naming it. Prints "ok: ..." lines; exits 1 on a failure.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/KolvexError.h"
#include "engine/PageSpool.h"
#include "lib/SystemWiring.h"
#include "platform/ScratchFile.h"

using namespace kolvex;

namespace {

int failures = 0;

// A failed check is counted and the run goes on, so one run reports all the checks it reaches;
// main turns the count into the exit status.
void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

// Counts the matching files instead of looking for one by name, because the test never learns the
// scratch file's name. main compares the counts from before and after, so files left by earlier
// runs do no harm.
int ScratchFilesInTemp() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW((std::wstring(folder) + L"kvx*.tmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  // FindFirstFileW has already delivered the first match, so the count starts at 1 and the loop
  // adds the rest.
  int count = 1;
  while (FindNextFileW(find, &found)) ++count;
  FindClose(find);
  return count;
}

// Page number and row both go into the text, so a page read back from the wrong place, or cut
// short, cannot match by chance.
Page Numbered(int n) {
  Page page;
  for (int row = 0; row < 50; ++row) {
    TextItem text;
    text.Clip = {15, 30 + row * 5.0, 90, 5};
    text.X = 15;
    text.Baseline = 32.874 + row * 5.0;
    text.Font = {"Arial", 9, 0};
    text.Text = "Pagina " + std::to_string(n) + " linea " + std::to_string(row);
    page.Items.push_back(text);
  }
  return page;
}

}  // namespace

int main() {
  const int before = ScratchFilesInTemp();
  {
    std::unique_ptr<ScratchFile> file = OpenScratchFile();
    std::vector<uint8_t> bytes(300'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    // The cast keeps the low 8 bits, so the pattern repeats after 256 bytes and data shifted by a
    // smaller distance would not match.
    file->WriteAt(0, std::span(bytes).first(1000));
    file->WriteAt(1000, std::span(bytes).subspan(1000));
    std::vector<uint8_t> back(200'000);
    // Bytes 77,777 to 277,776 lie inside the 300,000 written.
    file->ReadAt(77'777, back);
    Check(std::equal(back.begin(), back.end(), bytes.begin() + 77'777),
          "bytes written to a scratch file come back");
    bool refused = false;
    try {
      // 250,000 + 200,000 = 450,000, past the end at 300,000, although the start is inside the
      // file.
      file->ReadAt(250'000, back);
    } catch (const KolvexError&) {
      refused = true;
    }
    Check(refused, "a read past the end is an error");
  }
  Check(ScratchFilesInTemp() == before, "the scratch file is gone once closed");

  InstallSystemServices(PlatformServices());
  {
    PageSpool spool(20'000);
    for (int n = 0; n < 40; ++n) spool.Append(Numbered(n));
    Check(spool.Measure().InScratchFile, "a spool past its limit moves to a scratch file");
    Page page;
    bool same = true;
    // Reads pages 39, 36, ... 0 into the same Page, so a read that left the previous page's items
    // in place would show up.
    for (int n = 39; n >= 0; n -= 3) {
      spool.Read(static_cast<std::size_t>(n), page);
      same = same &&
             std::get<TextItem>(page.Items[49]).Text == "Pagina " + std::to_string(n) + " linea 49";
    }
    Check(same, "its pages read back in any order");
  }

  // GetTempPathW looks at TMP before TEMP, so both must point to the missing folder. This comes
  // last because the change holds for the rest of the process.
  SetEnvironmentVariableW(L"TMP", L"Z:\\kolvex-no-such-folder\\");
  SetEnvironmentVariableW(L"TEMP", L"Z:\\kolvex-no-such-folder\\");
  std::string message;
  try {
    OpenScratchFile();
  } catch (const KolvexError& error) {
    message = error.what();
  }
  // Without an exception the message stays empty and this check fails too.
  Check(message.find("kolvex-no-such-folder") != std::string::npos,
        "a missing temporary folder is an error naming it");
  if (!message.empty()) std::printf("   (%s)\n", message.c_str());
  return failures == 0 ? 0 : 1;
}
