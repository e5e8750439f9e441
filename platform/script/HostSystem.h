#pragma once
// The process and the system as the run-time library reaches them beyond files: the command line
// (ParamStr), environment variables, the system's error texts, conversions between the ANSI code
// page and UTF-8 (UTF8Encode, Utf8ToAnsi) and the user's order of texts (AnsiCompareText). The
// interpreter stays free of any operating system: the host gives an implementation; without one
// these routines end the script with "System access is not available", except AnsiCompareText,
// which then orders as CompareText does. The thread that runs scripts.
#include <cstdint>
#include <string>

namespace script {

class HostSystem {
 public:
  virtual ~HostSystem() = default;
  // 0: the program's path; 1 on: its command-line arguments; "" past the last.
  virtual std::string ParamStr(std::int64_t index) = 0;
  // "" when the variable is not set.
  virtual std::string EnvironmentVariable(const std::string& name) = 0;
  // The system's text of an error code, without a final period or line break.
  virtual std::string ErrorMessage(std::int64_t code) = 0;
  // Between the ANSI code page and UTF-8; what the target cannot hold becomes '?'.
  virtual std::string AnsiToUtf8(const std::string& text) = 0;
  virtual std::string Utf8ToAnsi(const std::string& text) = 0;
  // The user's order of two texts without regard to case: < 0, 0 or > 0.
  virtual int CompareText(const std::string& a, const std::string& b) = 0;
};

}  // namespace script
