/*
 * Implements every platform interface in one object whose public fields a test sets and reads
 * back, and each Get accessor returns the object itself, so all six interfaces share those fields.
 * Calls made through the interfaces, such as WriteIsStart and OpenWithDefaultProgram, land in the
 * same fields, so a test can check what the code under test did. SettingsFile is derived from
 * config, so changing config moves the settings file with it.
 */
#pragma once

#include "platform/Platform.h"

#include <string>
#include <vector>

// A platform whose answers the test sets. GUIDs still come from the system's random source
// unless a test queues its own.
namespace quillary::platform {

// Only Platform is inherited publicly; the other interfaces are private bases, so outside code
// reaches them only through the Get accessors.
class SimulatedPlatform final : public Platform,
                                Folders,
                                GuidGenerator,
                                ProcessList,
                                SystemInfo,
                                UserState,
                                Shell {
public:
  std::string localAppData = "/nonexistent/data";
  std::string config = "/nonexistent/config";
  std::string program = "/nonexistent/program";
  std::vector<GuidBytes> queuedGuids; // taken from the front, then random ones
  std::vector<std::string> processes;
  std::string hostName = "host";
  std::vector<std::int64_t> livePids; // processes running on hostName
  std::string logonName = "user";
  OsVersion version{2, 6, 1};
  std::string shortDate = "10/12/2026";
  std::string isStart;
  std::vector<std::string> opened; // what OpenWithDefaultProgram was given, in order

  Folders& GetFolders() override { return *this; }
  GuidGenerator& GetGuids() override { return *this; }
  ProcessList& GetProcesses() override { return *this; }
  SystemInfo& GetSystemInfo() override { return *this; }
  UserState& GetUserState() override { return *this; }
  Shell& GetShell() override { return *this; }

  std::string LocalAppDataFolder() const override { return localAppData; }
  std::string ConfigFolder() const override { return config; }
  std::string ProgramFolder() const override { return program; }
  std::string SettingsFile() const override { return config + "/Quillary/sysinit.ini"; }
  GuidBytes NewGuid() override;
  std::vector<std::string> RunningProcessNames() const override { return processes; }
  bool IsLiveProcess(const std::string& host, std::int64_t pid) const override;
  std::string LogonName() const override { return logonName; }
  OsVersion Version() const override { return version; }
  std::string ShortDateToday() const override { return shortDate; }
  std::string ReadIsStart() const override { return isStart; }
  void WriteIsStart(const std::string& value) override { isStart = value; }
  // Records the argument and reports success without starting anything.
  bool OpenWithDefaultProgram(const std::string& addressOrPath) override {
    opened.push_back(addressOrPath);
    return true;
  }
};

} // namespace quillary::platform
