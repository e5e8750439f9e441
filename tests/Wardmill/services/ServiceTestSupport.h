#pragma once
// Services made by the service tests: a copy of the fake service program in a given mode,
// removed again (stopped, its process ended, deleted) when the object goes.
#include <string>

namespace wardmill_test {

class TestService {
 public:
  // Places the fake service program as `program` with the mode ("normal", "slowstop",
  // "neverstop", "noservice"); the service itself is made by the code under test.
  TestService(std::wstring name, std::wstring program, const char* mode);
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;
  const std::wstring& name() const { return name_; }
  const std::wstring& program() const { return program_; }
  // The whole journal text of the program ("run|normal\nstart\n...").
  std::string Journal() const;

 private:
  std::wstring Base() const;  // the program's path without extension
  std::wstring name_;
  std::wstring program_;
};

// Stops (bounded), ends the program's processes and deletes the service when it exists.
void RemoveService(const std::wstring& name, const std::wstring& program);

}  // namespace wardmill_test
