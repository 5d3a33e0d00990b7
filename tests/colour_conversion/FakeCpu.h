// A processor described by a table of CPUID answers, for the level choice and
// the processor queries, which take it in place of HostCpu(). It also fails the test when code asks
// it something that a real processor would fault on.
#ifndef PARVENIX_TESTS_COLOUR_CONVERSION_FAKE_CPU_H
#define PARVENIX_TESTS_COLOUR_CONVERSION_FAKE_CPU_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "colour_conversion/CpuFeatures.h"

// Four characters as CPUID returns them in one register.
inline uint32_t CpuidChars(const char* four) {
  uint32_t word;
  std::memcpy(&word, four, 4);
  return word;
}

class FakeCpu {
 public:
  struct Answer {
    uint32_t leaf;
    uint32_t sub_leaf;
    CpuidRegisters registers;
  };

  // A processor of `vendor` ("GenuineIntel", "AuthenticAMD", ...) whose leaf 1
  // returns `eax`, `ecx` and `edx`, and whose XGETBV returns `xcr0`.
  static FakeCpu Make(const char* vendor, uint32_t eax, uint32_t ecx, uint32_t edx,
                      uint32_t xcr0 = 0) {
    FakeCpu cpu;
    cpu.Set(0, 0, {0xD, CpuidChars(vendor), CpuidChars(vendor + 8), CpuidChars(vendor + 4)});
    cpu.Set(1, 0, {eax, 0, ecx, edx});
    cpu.xcr0 = xcr0;
    return cpu;
  }

  // A processor without the CPUID instruction.
  static FakeCpu WithoutCpuid() {
    FakeCpu cpu;
    cpu.has_cpuid = false;
    return cpu;
  }

  void Set(uint32_t leaf, uint32_t sub_leaf, CpuidRegisters registers) {
    for (Answer& answer : answers) {
      if (answer.leaf == leaf && answer.sub_leaf == sub_leaf) {
        answer.registers = registers;
        return;
      }
    }
    answers.push_back({leaf, sub_leaf, registers});
  }

  int32_t HasCpuid() const { return has_cpuid ? 1 : 0; }

  void ReadCpuid(CpuidRegisters* block, uint32_t leaf, uint32_t sub_leaf) const {
    EXPECT_TRUE(has_cpuid) << "CPUID run on a processor without it";
    queried.push_back(leaf);
    *block = CpuidRegisters{0, 0, 0, 0};
    for (const Answer& answer : answers) {
      if (answer.leaf == leaf && answer.sub_leaf == sub_leaf) *block = answer.registers;
    }
  }

  uint32_t ReadXcr0() const {
    CpuidRegisters leaf1{0, 0, 0, 0};
    for (const Answer& answer : answers) {
      if (answer.leaf == 1 && answer.sub_leaf == 0) leaf1 = answer.registers;
    }
    EXPECT_NE(leaf1.ecx & (1u << 27), 0u) << "XGETBV run without OSXSAVE";
    ++xgetbv_calls;
    return xcr0;
  }

  int Queries(uint32_t leaf) const {
    int count = 0;
    for (uint32_t asked : queried) count += asked == leaf ? 1 : 0;
    return count;
  }

  bool has_cpuid = true;
  uint32_t xcr0 = 0;
  std::vector<Answer> answers;
  mutable std::vector<uint32_t> queried;
  mutable int xgetbv_calls = 0;
};

#endif
