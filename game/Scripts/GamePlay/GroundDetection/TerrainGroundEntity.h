#pragma once
// The ground entity of a terrain: a wheel's contact point answers with the surface of the painted layer
// that dominates the texel under it. The dominant layer of every texel is worked out once, when the terrain
// is created, so a lookup is two divisions and a table read and never touches the weight maps.
#include "game/Scripts/GamePlay/GroundDetection/IGroundEntity.h"
#include "game/Scripts/GamePlay/GroundDetection/TerrainGroundConfig.h"
#include <map>
#include <vector>

namespace crumple {

class Terrain;
class TerrainData;

class TerrainGroundEntity : public IGroundEntity {
    CRUMPLE_COMPONENT(TerrainGroundEntity)
public:
    TerrainGroundEntity() = default;
    TerrainGroundEntity(const TerrainGroundEntity& other) = default;

    // Authored.
    crumple::GroundType DefaultType = crumple::GroundType::Asphalt; // layers without a mapping
    std::vector<TerrainGroundConfig> GroundConfigs;

    // Dominant layer per texel, row by x texel: entry (AlphamapHeight × x index + z index).
    std::vector<unsigned char> DominateTextures;
    float StepX = 0.0f; // metres per texel along the terrain's x
    float StepZ = 0.0f; // and along its z
    int AlphamapWidth = 0;
    int AlphamapHeight = 0;

    void Awake() override;

    // Surface record at a world point. Points off the terrain, and a terrain without weight maps, answer
    // the record of DefaultType; the far edges belong to the last texels.
    GroundConfigPtr GetGroundConfig(Vector3 position) override;
    // The type GetGroundConfig looks up at a world point.
    crumple::GroundType GroundTypeAt(Vector3 position) const;

    // Fills DominateTextures, StepX and StepZ from the terrain on this object. False (and the table left
    // empty) when there is no terrain or it has no weight maps; the error names the object.
    bool CacheDominantTextures();
    // The first layer whose weight beats every earlier one (ties go to the lower layer; all zero → 0).
    static unsigned char DominantLayer(const TerrainData& data, int x, int z);

    static void Fields(FieldSet<TerrainGroundEntity>& f);

private:
    void BuildGroundConfigsDictionary();
    // Table index of a world point, or -1 when it is off the terrain or there is no table.
    long TexelIndex(Vector3 position) const;

    std::map<unsigned char, crumple::GroundType> GroundConfigsDictionary;
    Ref<crumple::Terrain> Terrain;
    Vector3 TerrainPos;
};

} // namespace crumple
