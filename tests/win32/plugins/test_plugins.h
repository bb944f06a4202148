#pragma once
// Stand-ins for the platform plug-ins in the Windows test build: each registration entry records
// which entry ran with which registrar.
#include <string>
#include <utility>
#include <vector>

namespace orvanta::test_plugins {

// (registration entry, registrar's plug-in name), in the order they ran.
std::vector<std::pair<std::string, std::string>>& registrations();

}  // namespace orvanta::test_plugins
