// The GL back-end's scene pass for one camera: sky, the lit programs, material batches of the opaque and
// then the transparent draws, culled by distance and size.
#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/GlBackendShared.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Transform.h"
#include <map>
#include <tuple>

namespace crumple {

using namespace glpass;

// Needs the depth buffer already filled by the opaque draws: the depth test drops sky pixels
// behind them, and with depth writes off the sky leaves no depth of its own. It leaves culling
// off, blending off and sky_ as the current program, so the caller has to set up the lit program
// again before drawing more.
void GlBackend::DrawSky(const Camera& camera, const RenderFrame& frame) {
    const RenderEnvironment& env = EnvironmentOf(frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    SetShadeCommon(sky_, env);
    Matrix4x4 vp = camera.viewProjectionMatrix();
    SetMatrix(sky_.Uniform("uInvViewProj"), vp.inverse());
    SetVec3(sky_.Uniform("uCamPos"), camera.transform()->position());
    SetColor3(sky_.Uniform("uZenith"), Linear(env.skyZenith));
    SetColor3(sky_.Uniform("uHorizon"), Linear(env.skyHorizon));
    SetColor3(sky_.Uniform("uGround"), Linear(env.groundHorizon));
    glUniform1f(sky_.Uniform("uSkyHaze"), kSkyHazeHeight);
    // A core profile refuses to draw without a bound vertex array, even when no attribute is read;
    // the three vertices carry no buffer data.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// glUniform calls write to whichever program is current, so the caller must have called Use() on
// this one first. The fog takes the same linear skyHorizon that DrawSky passes as uHorizon, so
// distant surfaces fade towards the colour of the sky behind them.
void GlBackend::SetShadeCommon(GlProgram& program, const RenderEnvironment& env) {
    glUniform1f(program.Uniform("uExposure"), kExposure);
    SetColor3(program.Uniform("uFogColor"), Linear(env.skyHorizon));
    glUniform1f(program.Uniform("uFogDensity"), FogDensity(env));
    SetVec3(program.Uniform("uSunDir"), sunDir_);
    SetVec3(program.Uniform("uSunColor"), sunColor_);
}

// Makes lit_ current and loads everything that holds for a whole camera; SetMaterial adds the
// values of each run. It reads the cascade members RenderShadowMap fills, so that pass has to come
// before it. As a side result it refills effectLighting_ with the same lights, relative to this
// camera.
void GlBackend::SetupLitProgram(const RenderFrame& frame, const Camera& camera, const Matrix4x4& viewProj) {
    const RenderEnvironment& env = EnvironmentOf(frame);
    const QualityLevel& quality = QualitySettings::current();
    lit_.Use();
    SetShadeCommon(lit_, env);
    Vector3 camPos = camera.transform()->position();
    SetMatrix(lit_.Uniform("uViewProj"), viewProj);
    SetColor3(lit_.Uniform("uAmbientSky"), Linear(env.ambientSky) * kAmbientGain);
    SetColor3(lit_.Uniform("uAmbientGround"), Linear(env.ambientGround) * kAmbientGain);
    SetVec3(lit_.Uniform("uCamPos"), camPos);
    SetVec3(lit_.Uniform("uCamForward"), camera.transform()->forward());
    glUniform1i(lit_.Uniform("uShadowOn"), shadowOn_ ? 1 : 0);
    glUniform1i(lit_.Uniform("uCascadeCount"), std::max(cascadeCount_, 1));
    // The matrices are packed end to end, 16 floats each, because glUniformMatrix4fv reads the
    // array as one block: cascade 2 starts at float 32.
    float mats[kMaxCascades * 16] = {};
    for (int c = 0; c < kMaxCascades; ++c)
        std::copy(cascadeMatrix_[c].m.begin(), cascadeMatrix_[c].m.end(), mats + c * 16);
    glUniformMatrix4fv(lit_.Uniform("uCascadeMat"), kMaxCascades, GL_FALSE, mats);
    glUniform4f(lit_.Uniform("uCascadeFar"), cascadeFar_[0], cascadeFar_[1], cascadeFar_[2], cascadeFar_[3]);
    glUniform4f(lit_.Uniform("uCascadeTexel"), cascadeTexel_[0], cascadeTexel_[1], cascadeTexel_[2],
                cascadeTexel_[3]);
    glUniform1f(lit_.Uniform("uShadowTexel"), shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
    glUniform1i(lit_.Uniform("uShadowTaps"), quality.shadowFilterTaps);
    glUniform1i(lit_.Uniform("uTex"), 0);
    glUniform1i(lit_.Uniform("uShadowMap"), 1);
    // The shadow array sits on unit 1, matching uShadowMap. Unit 0 must be active again
    // afterwards, since SetMaterial binds its texture to the active unit without choosing one.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowOn_ ? shadowTexture_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // The nearest point and spot lights to the camera.
    std::vector<const Light*> locals;
    for (const Light* l : frame.lights)
        if (l->type != LightType::Directional && UsableLight(*l)) locals.push_back(l);
    // Squared distances give the same order as real ones and save the square roots. The sort
    // decides which lights survive the cap below: with ten usable lights, the two farthest are
    // dropped.
    std::sort(locals.begin(), locals.end(), [camPos](const Light* a, const Light* b) {
        return (a->transform()->position() - camPos).sqrMagnitude() <
               (b->transform()->position() - camPos).sqrMagnitude();
    });
    int n = std::min<int>(static_cast<int>(locals.size()), kMaxLights);
    // Zero-filled because all kMaxLights slots are uploaded, even when only n of them hold a
    // light.
    float posRange[kMaxLights * 4] = {}, color[kMaxLights * 4] = {}, dirCos[kMaxLights * 4] = {};
    for (int i = 0; i < n; ++i) {
        const Light* l = locals[i];
        Vector3 p = l->transform()->position(), d = l->transform()->forward();
        // The cone angle is the full width, so a 60 degree spot stores cos(30) = 0.866. A point
        // light stores -2, which lies below any real cosine, so no direction can fall outside its
        // cone.
        float cosOuter = l->type == LightType::Spot
                             ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad)
                             : -2.0f;
        auto put = [i](float* dst, float a, float b, float c, float e) {
            dst[i * 4] = a;
            dst[i * 4 + 1] = b;
            dst[i * 4 + 2] = c;
            dst[i * 4 + 3] = e;
        };
        put(posRange, p.x, p.y, p.z, l->range);
        put(color, l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1.0f);
        put(dirCos, d.x, d.y, d.z, cosOuter);
    }
    effectLighting_.count = n;
    for (int i = 0; i < n; ++i) {
        const Light* l = locals[i];
        EffectLighting::Local& e = effectLighting_.lights[i];
        e.position = l->transform()->position();
        e.range = l->range;
        // Takes the colour already multiplied by intensity above, so effects and lit surfaces
        // start from the same values.
        e.color = Vector3(color[i * 4], color[i * 4 + 1], color[i * 4 + 2]);
        e.direction = l->transform()->forward();
        e.cosOuter = dirCos[i * 4 + 3];
    }
    // Smoke takes the sky's light and the sun's, whichever way it faces; never brighter than its colour.
    Vector3 ambient = Vector3(env.ambientSky.r, env.ambientSky.g, env.ambientSky.b) * 0.7f +
                      Vector3(env.ambientGround.r, env.ambientGround.g, env.ambientGround.b) * 0.3f;
    // sunDir_ points the way the light travels, so its y is negative while the sun is up. Straight
    // down gives the full sun colour, y = -0.5 gives 0.35 + 0.325 = 0.675 of it, and a level or
    // rising direction keeps the floor of 0.35.
    Vector3 sunLight = sunColor_ * (0.35f + 0.65f * std::max(0.0f, -sunDir_.y));
    Vector3 base = ambient + sunLight;
    effectLighting_.base = Vector3(std::min(base.x, 1.0f), std::min(base.y, 1.0f), std::min(base.z, 1.0f));
    glUniform1i(lit_.Uniform("uLightCount"), n);
    glUniform4fv(lit_.Uniform("uLightPosRange"), kMaxLights, posRange);
    glUniform4fv(lit_.Uniform("uLightColor"), kMaxLights, color);
    glUniform4fv(lit_.Uniform("uLightDirCos"), kMaxLights, dirCos);
}

// Two draws may share one instanced call only if nothing but their model matrix differs, because
// SetMaterial runs once per run with the first draw's values. Any property block rules a draw out,
// even when both blocks hold equal values.
bool GlBackend::Batchable(const Draw& a, const Draw& b) {
    return a.mesh == b.mesh && a.subMesh == b.subMesh && a.material == b.material &&
           a.renderer->receiveShadows == b.renderer->receiveShadows &&
           a.renderer->propertyBlock().isEmpty() && b.renderer->propertyBlock().isEmpty();
}

void GlBackend::SetMaterial(const Draw& d) {
    const Material& m = *d.material;
    const MaterialPropertyBlock& block = d.renderer->propertyBlock();
    // A renderer's own property value wins over the shared material, which stays untouched.
    Color color = block.FindColor(Material::kColorId).value_or(m.color);
    Color level = block.FindColor(Material::kEmissionColorId).value_or(m.emissionColor);
    Color emission(level.r * m.emissionTint.r, level.g * m.emissionTint.g, level.b * m.emissionTint.b, 1.0f);
    glUniform4f(lit_.Uniform("uColor"), color.r, color.g, color.b, color.a);
    SetColor3(lit_.Uniform("uEmission"), emission);
    glUniform1f(lit_.Uniform("uSmooth"), Mathf::Clamp01(m.smoothness));
    // An infinite, NaN, zero or negative distance is sent as 0, so the shader never receives a
    // non-finite number.
    const bool hazeCapped = std::isfinite(m.hazeDistance) && m.hazeDistance > 0.0f;
    glUniform1f(lit_.Uniform("uHazeDistance"), hazeCapped ? m.hazeDistance : 0.0f);
    glUniform1i(lit_.Uniform("uUnlit"), m.unlit ? 1 : 0);
    glUniform1i(lit_.Uniform("uReceiveShadow"), d.renderer->receiveShadows ? 1 : 0);
    glUniform1i(lit_.Uniform("uHasTex"), m.mainTexture ? 1 : 0);
    bool scaleOk = std::isfinite(m.mainTextureScale.x) && std::isfinite(m.mainTextureScale.y);
    glUniform2f(lit_.Uniform("uTexScale"), scaleOk ? m.mainTextureScale.x : 1.0f,
                scaleOk ? m.mainTextureScale.y : 1.0f);
    glBindTexture(GL_TEXTURE_2D, TextureId(m.mainTexture.get()));
    // Set in both directions for each run, since the previous run or DrawSky may have left culling
    // in the other state.
    if (m.twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

// With lit false, as in the shadow pass, no material is set and the program and culling the caller
// chose stay in force. The order of the list is kept, so only neighbours merge and the caller's
// sorting decides how many calls are made.
void GlBackend::DrawBatches(const std::vector<const Draw*>& draws, bool lit) {
    // Draws of the same mesh and material next to each other in the list go out as one instanced call.
    // Every model matrix of the pass is uploaded once; each call points its instance columns at its run.
    instanceData_.clear();
    for (const Draw* d : draws)
        instanceData_.insert(instanceData_.end(), d->model.m.begin(), d->model.m.end());
    if (instanceData_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);
    size_t i = 0;
    while (i < draws.size()) {
        size_t run = 1;
        while (i + run < draws.size() && Batchable(*draws[i], *draws[i + run]))
            ++run;
        const Draw& d = *draws[i];
        GpuMesh* gpu = Upload(*d.mesh);
        // A submesh index past the end, or one without indices, draws nothing, but i still
        // advances by the whole run below.
        if (d.subMesh < static_cast<int>(gpu->subMeshes.size()) && gpu->subMeshes[d.subMesh].second > 0) {
            auto [first, count] = gpu->subMeshes[d.subMesh];
            if (lit) SetMaterial(d);
            glBindVertexArray(gpu->vao);
            // glVertexAttribPointer records the buffer bound at that moment into the vertex array,
            // so the instance buffer must be bound here, just before the columns are set.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            for (GLuint col = 0; col < 4; ++col) {
                glEnableVertexAttribArray(kInstanceAttribute + col);
                // Matrix i of the list belongs to draws[i], so a run starts at its first draw's
                // matrix. For i = 3 and col = 2 the offset is (48 + 8) * 4 = 224 bytes; the stride
                // is one matrix, 64 bytes.
                glVertexAttribPointer(kInstanceAttribute + col, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                                      reinterpret_cast<void*>((i * 16 + col * 4) * sizeof(float)));
                // A divisor of 1 steps the column once per instance rather than once per vertex.
                glVertexAttribDivisor(kInstanceAttribute + col, 1);
            }
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(first * sizeof(uint32_t)),
                                    static_cast<GLsizei>(run));
            ++stats_.drawCalls;
            if (run > 1) stats_.instancedDraws += static_cast<int>(run);
            // 36 indices drawn for a run of 5 count as 12 * 5 = 60 triangles.
            stats_.triangles += count / 3 * static_cast<int>(run);
        }
        i += run;
    }
}

bool GlBackend::TooFarOrTooSmall(const Camera& camera, const Bounds& b, Vector3 camPos, float drawDistance) {
    float radius = b.extents.magnitude();
    // Measured to the near side of the bounding sphere, and 0 when the camera is inside it. In the
    // test below, a radius of 50 doubles the draw distance, while anything up to 25 gets the plain
    // one.
    float distance = std::max((b.center - camPos).magnitude() - radius, 0.0f);
    // Landmarks (hills, big buildings) reach farther than props, in proportion to their size.
    if (distance > drawDistance * std::max(1.0f, radius / kLandmarkRadius)) return true;
    // Objects under about a pixel and a half across are dropped: they would only shimmer.
    float pixel = 2.0f * distance * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad) /
                  static_cast<float>(std::max(camera.targetHeight(), 1));
    // pixel is the world size one pixel covers at that distance: with a 60 degree view, 1080 rows
    // and 935 m it is about 1 m, so anything under 1.5 m across goes. At distance 0 it is 0 and
    // nothing is dropped.
    return 2.0f * radius < kMinPixelsAcross * pixel;
}

void GlBackend::RenderCamera(const RenderFrame& frame, const Camera& camera, const std::vector<Draw>& draws) {
    Rect px = camera.pixelRect();
    int x = static_cast<int>(px.x), y = static_cast<int>(px.y);
    int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
    // Returns before any GL state is touched, so an empty view needs no restoring.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor, so without this a camera covering part
    // of the target would wipe the rest.
    glEnable(GL_SCISSOR_TEST);
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags != CameraClearFlags::Nothing) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    Matrix4x4 viewProj = camera.viewProjectionMatrix();
    Frustum frustum = Frustum::FromMatrix(viewProj);
    Vector3 camPos = camera.transform()->position();
    float drawDistance = std::min(QualitySettings::current().drawDistance, camera.farClipPlane);
    std::vector<Draw> opaque, transparent;
    for (const Draw& d : draws) {
        if (!d.renderer->inDrawnView()) continue;
        // The mask keeps the shift within the 32 bits of the culling mask; layer 33 would share
        // bit 1.
        unsigned bit = 1u << (d.renderer->gameObject()->layer() & 31);
        if (!(camera.cullingMask & bit)) continue;
        if (!frustum.Intersects(d.bounds)) continue;
        if (TooFarOrTooSmall(camera, d.bounds, camPos, drawDistance)) {
            ++stats_.culledByDistance;
            continue;
        }
        // The list is const and its distances depend on this camera, so the distance is written to
        // a copy.
        Draw copy = d;
        // Transparent objects go back to front by their centres. Opaque runs go near to far by the far side
        // of their bounds, so the ground and long roads that everything stands on come last and the depth
        // test spares their hidden pixels.
        float centre = (d.bounds.center - camPos).magnitude();
        // Ground centred 10 m away with extents of length 140 sorts at 150, after a crate at 20 +
        // 1 = 21.
        copy.distance = d.material->isTransparent() ? centre : centre + d.bounds.extents.magnitude();
        (d.material->isTransparent() ? transparent : opaque).push_back(copy);
    }
    // Opaque: runs of one mesh and material (instanced), the runs near to far so the depth test saves
    // shading behind them.
    using RunKey = std::tuple<const Mesh*, int, const Material*, bool, const Renderer*>;
    auto key = [](const Draw& d) {
        // A renderer with its own property values never shares a run.
        const Renderer* own = d.renderer->propertyBlock().isEmpty() ? nullptr : d.renderer;
        return RunKey(d.mesh, d.subMesh, d.material, d.renderer->receiveShadows, own);
    };
    // Holds the smallest distance within each run, so a run moves as a block. With crates at 5 and
    // 80 and a wall at 20, the order is crate, crate, wall; sorting by each draw's own distance
    // would put the wall between the crates and split their call.
    std::map<RunKey, float> runNearest;
    for (const Draw& d : opaque) {
        auto [it, added] = runNearest.try_emplace(key(d), d.distance);
        if (!added) it->second = std::min(it->second, d.distance);
    }
    std::stable_sort(opaque.begin(), opaque.end(), [&](const Draw& a, const Draw& b) {
        float na = runNearest[key(a)], nb = runNearest[key(b)];
        if (na != nb) return na < nb;
        // When two runs tie on distance, the key keeps them from interleaving, which would break
        // up both.
        return key(a) < key(b);
    });
    // The render queue comes first, so a lower queue is drawn earlier even when it is nearer;
    // distance only orders draws within one queue.
    std::sort(transparent.begin(), transparent.end(), [](const Draw& a, const Draw& b) {
        if (a.material->renderQueue != b.material->renderQueue)
            return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW); // our left-handed meshes wind clockwise seen from the front
    glCullFace(GL_BACK);
    SetupLitProgram(frame, camera, viewProj);
    std::vector<const Draw*> list;
    // These point into opaque, so they are taken after the sort and the vector must not change
    // until DrawBatches returns.
    for (const Draw& d : opaque)
        list.push_back(&d);
    DrawBatches(list, true);
    if (camera.clearFlags == CameraClearFlags::Skybox) {
        DrawSky(camera, frame);
        glFrontFace(GL_CW);
        // DrawSky left its own program current, and SetMaterial would otherwise send lit_ uniform
        // locations to it.
        SetupLitProgram(frame, camera, viewProj);
    }

    glEnable(GL_BLEND);
    // Transparent draws are still tested against the opaque depth but write none, so they cannot
    // hide one another.
    glDepthMask(GL_FALSE);
    for (const Draw& d : transparent) {
        if (d.material->blendMode == BlendMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // One call per draw keeps the back-to-front order and lets the blend mode change between
        // neighbours.
        DrawBatches({&d}, true);
    }
    DrawEffects(frame, camera, viewProj);
    // glClear also obeys the depth mask, and the next camera clears before it sets the mask
    // itself, so writes must be on again here.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace crumple
