#pragma once
#include <windows.h>
// Needs the types of windows.h.
#include <commdlg.h>

namespace kolvex {

// The file and printer dialogs of comdlg32, loaded when the preview first
// asks for one.
struct CommonDialogsApi {
  decltype(&::GetOpenFileNameW) GetOpenFileName = nullptr;
  decltype(&::GetSaveFileNameW) GetSaveFileName = nullptr;
  decltype(&::PrintDlgW) PrintDlg = nullptr;
};

// Null when comdlg32.dll or one of its functions cannot be had.
const CommonDialogsApi* CommonDialogs();

}  // namespace kolvex
