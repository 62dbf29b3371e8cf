#pragma once

// What the report says of a repair (--repair): the figures before and after, and each step's
// counts, as text lines and as the JSON object "repair".

#include <cstdio>

#include "JsonWriter.h"
#include "MeshRepair.h"

namespace stlio {

void printRepairFacts(std::FILE* out, const RepairReport& repair);
void writeRepairJson(JsonWriter& json, const RepairReport& repair);

} // namespace stlio
