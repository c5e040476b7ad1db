// Every test runs in a process whose program has registered its resource
// table, as the program does first thing at start.
#include "resources/resource_table.h"

#include <gtest/gtest.h>

namespace {

class ProgramResourcesEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { RegisterResources(ProgramResources()); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProgramResourcesEnvironment);

} // namespace
