// A terrain file: size, heights or hills, layers and weight maps.
#include "engine/render/TerrainDataAsset.h"
#include "engine/scene/JsonFile.h"
#include "fuzz/LoaderFuzz.h"

using namespace crumple;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto doc = JsonFile::Parse(fuzz::Text(data, size), error);
    if (doc) (void)TerrainDataAsset::FromJson(*doc, error);
    return 0;
}
