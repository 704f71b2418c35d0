// FuzzInputs: one fuzz input through each reader; see FuzzInputs.cpp for what each does
// with it. Every reader must end an input at its end or with a message of ours: these
// return normally then, and a crash, an overflow or a hang is a fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace perlido {

void runGerberJobFuzzInput(const std::uint8_t* data, std::size_t size);
void runDrillComposeFuzzInput(const std::uint8_t* data, std::size_t size);
void runApertureTableFuzzInput(const std::uint8_t* data, std::size_t size);
void runGapImportFuzzInput(const std::uint8_t* data, std::size_t size);
void runParameterFileFuzzInput(const std::uint8_t* data, std::size_t size);
void runSettingsFuzzInput(const std::uint8_t* data, std::size_t size);
void runDrillFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace perlido
