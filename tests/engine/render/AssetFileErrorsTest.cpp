// Mesh and terrain files with wrong types, absurd sizes or numbers no int can hold: each is an error naming
// the member, and nothing throws or allocates without bound.
#include "engine/render/MeshAsset.h"
#include "engine/render/TerrainDataAsset.h"
#include "engine/scene/JsonFile.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

// One row of a table: json goes to the loader, and error needs only to occur somewhere in the
// message, so the wording around the member path may change while the path itself may not.
struct BadFile {
    const char* name;
    const char* json;
    const char* error; // part of the reported error
};

// Turns a case's text into a document. Text that does not parse fails the test here, and a null
// document is then passed on, so the loop still reaches its other rows.
nlohmann::json Doc(const char* text) {
    std::string error;
    auto j = JsonFile::Parse(text, error);
    EXPECT_TRUE(j) << error;
    return j.value_or(nlohmann::json());
}

// Each text is well-formed JSON, so the refusal has to come from MeshAsset::FromJson and not from
// the parser. The sizes are picked to hurt if believed: 1e5 by 1e5 cells would be ten thousand
// million, and 1e30 does not fit an int at all.
TEST(AssetFileErrors, BadMeshFilesAreErrorsNamingTheMember) {
    const BadFile cases[] = {
        {"plane cells too many", R"({"generator":"Plane","cells":[1e5,1e5]})",
         "/cells must be 2 whole numbers"},
        {"plane cells fractional", R"({"generator":"Plane","cells":[2.5,2]})",
         "/cells must be 2 whole numbers"},
        {"sphere segments beyond int", R"({"generator":"Sphere","segments":1e30})",
         "/segments must be a whole"},
        {"sphere with a billion segments", R"({"generator":"Sphere","segments":1e9})",
         "/segments must be a whole"},
        {"sphere rings of the wrong type", R"({"generator":"Sphere","rings":"10"})",
         "/rings must be a whole"},
        {"cylinder segments negative", R"({"generator":"Cylinder","segments":-4})",
         "/segments must be a whole"},
        {"box of absurd size", R"({"generator":"Box","size":[1e30,1,1]})", "/size must be 3 numbers"},
        {"ramp height of the wrong type", R"({"generator":"Ramp","height":[1]})", "/height must be a number"},
        {"generator of the wrong type", R"({"generator":7})", "needs \"generator\""},
        {"not an object", R"([1,2])", "must be a JSON object"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so a message left by the row before cannot satisfy the search below.
        std::string error;
        EXPECT_EQ(MeshAsset::FromJson(Doc(c.json), error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Nested members are reported by their full path with indices from 0, as in /layers/0/tileSize.
// The weight map case has a resolution and a layer count that are refused together: 4096 x 4096 x
// 4 is 67,108,864 weights.
TEST(AssetFileErrors, BadTerrainFilesAreErrorsNamingTheMember) {
    const BadFile cases[] = {
        {"resolution of the wrong type", R"({"heightmapResolution":"x"})",
         "/heightmapResolution must be a whole"},
        {"resolution beyond int", R"({"heightmapResolution":1e30})", "/heightmapResolution must be a whole"},
        {"layers that are not objects", R"({"layers":[1,2]})", "/layers/0 must be an object"},
        {"too many layers", R"({"layers":[{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]})",
         "/layers must be"},
        {"hill height of the wrong type", R"({"hills":{"height":"x"}})", "/hills/height must be a number"},
        {"tile size of the wrong type", R"({"layers":[{"tileSize":"big"}]})", "/layers/0/tileSize must be"},
        {"weight maps too large", R"({"alphamapResolution":4096,"layers":[{},{},{},{}]})",
         "/alphamapResolution²"},
        {"noise layer of the wrong type", R"({"layers":[{},{}],"layerNoise":{"layer":"1"}})",
         "/layerNoise/layer"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(TerrainDataAsset::FromJson(Doc(c.json), error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The counterpart of the two tables above: large values that must still be accepted, so a limit
// cannot be tightened unnoticed. The terrain here needs 1024 x 1024 x 3 = 3,145,728 weights.
TEST(AssetFileErrors, SizesAtTheirLimitsStillLoad) {
    std::string error;
    EXPECT_TRUE(MeshAsset::FromJson(Doc(R"({"generator":"Plane","cells":[512,512]})"), error)) << error;
    EXPECT_TRUE(MeshAsset::FromJson(Doc(R"({"generator":"Sphere","segments":256,"rings":256})"), error))
        << error;
    EXPECT_TRUE(TerrainDataAsset::FromJson(Doc(R"({"alphamapResolution":1024,"layers":[{},{},{}]})"), error))
        << error;
}

} // namespace
} // namespace crumple
