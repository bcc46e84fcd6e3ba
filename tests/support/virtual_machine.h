// A fixture whose tests run with a fresh machine on the virtual clock
// installed as this process's machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "pc/machine.h"

namespace velmora::test {

class VirtualMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(p));
        pc::installMachine(machine_.get());
    }
    void TearDown() override { pc::installMachine(nullptr); }

    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace velmora::test
