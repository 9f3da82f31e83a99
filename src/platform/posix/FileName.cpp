/*
 * Gives the system a host's file name through FileNameAsUtf8.
 */
#include "platform/FileName.h"

#include "engine/TextEncoding.h"

namespace kolvex {

std::string FileNameForSystem(const std::string& hostName) { return FileNameAsUtf8(hostName); }

}  // namespace kolvex
