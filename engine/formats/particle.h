// Particle definitions: the property-list keys our particle system reads,
// and a plain description with a writer and a reader of it.
//
// The file is a property list whose root dictionary holds these keys (every
// key is optional; the default is in ParticleDesc):
//
//   key                        type     meaning
//   "maxParticles"             integer  particles alive at most
//   "duration"                 real     emitting time in seconds, -1 = until removed
//   "emissionRate"             real     particles per second; 0 = maxParticles / lifespan
//   "lifespan"                 real     seconds a particle lives
//   "lifespanVariance"         real     ± seconds
//   "angle"                    real     emission direction, degrees counter-clockwise from +x (90 = up)
//   "angleVariance"            real     ± degrees
//   "speed"                    real     points per second
//   "speedVariance"            real     ± points per second
//   "gravityX", "gravityY"     real     points per second², y up
//   "radialAccel"              real     points per second² away from the emitter
//   "radialAccelVariance"      real
//   "tangentialAccel"          real     points per second², counter-clockwise around the emitter
//   "tangentialAccelVariance"  real
//   "positionVarianceX"        real     ± points around the emitter where particles start
//   "positionVarianceY"        real
//   "startColor"               string   "{r,g,b,a}", components 0..1
//   "startColorVariance"       string   "{r,g,b,a}", ± per component
//   "endColor"                 string   "{r,g,b,a}"
//   "endColorVariance"         string   "{r,g,b,a}"
//   "startSize"                real     points (the particle is a square)
//   "startSizeVariance"        real
//   "endSize"                  real     points; -1 = keep the start size
//   "endSizeVariance"          real
//   "startSpin", "startSpinVariance", "endSpin", "endSpinVariance"
//                              real     degrees, clockwise
//   "blendSource"              integer  blend factor, GL numbering (engine/base/color.h BlendFactor)
//   "blendDestination"         integer
//   "textureFileName"          string   image file relative to the definition's folder; the
//                                       texture-cache key is that folder + this name
//   "textureImageData"         data     optional PNG bytes, used when the image file is missing
//
// Randomness is the particle system's own seeded generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/formats/checked_cast.h"
#include "engine/formats/plist.h"

namespace engine::formats {

namespace particle_keys {
inline constexpr const char* kMaxParticles = "maxParticles";
inline constexpr const char* kDuration = "duration";
inline constexpr const char* kEmissionRate = "emissionRate";
inline constexpr const char* kLifespan = "lifespan";
inline constexpr const char* kLifespanVariance = "lifespanVariance";
inline constexpr const char* kAngle = "angle";
inline constexpr const char* kAngleVariance = "angleVariance";
inline constexpr const char* kSpeed = "speed";
inline constexpr const char* kSpeedVariance = "speedVariance";
inline constexpr const char* kGravityX = "gravityX";
inline constexpr const char* kGravityY = "gravityY";
inline constexpr const char* kRadialAccel = "radialAccel";
inline constexpr const char* kRadialAccelVariance = "radialAccelVariance";
inline constexpr const char* kTangentialAccel = "tangentialAccel";
inline constexpr const char* kTangentialAccelVariance = "tangentialAccelVariance";
inline constexpr const char* kPositionVarianceX = "positionVarianceX";
inline constexpr const char* kPositionVarianceY = "positionVarianceY";
inline constexpr const char* kStartColor = "startColor";
inline constexpr const char* kStartColorVariance = "startColorVariance";
inline constexpr const char* kEndColor = "endColor";
inline constexpr const char* kEndColorVariance = "endColorVariance";
inline constexpr const char* kStartSize = "startSize";
inline constexpr const char* kStartSizeVariance = "startSizeVariance";
inline constexpr const char* kEndSize = "endSize";
inline constexpr const char* kEndSizeVariance = "endSizeVariance";
inline constexpr const char* kStartSpin = "startSpin";
inline constexpr const char* kStartSpinVariance = "startSpinVariance";
inline constexpr const char* kEndSpin = "endSpin";
inline constexpr const char* kEndSpinVariance = "endSpinVariance";
inline constexpr const char* kBlendSource = "blendSource";
inline constexpr const char* kBlendDestination = "blendDestination";
inline constexpr const char* kTextureFileName = "textureFileName";
inline constexpr const char* kTextureImageData = "textureImageData";
}  // namespace particle_keys

// Colour with components 0..1.
struct ParticleColor {
  float r = 1, g = 1, b = 1, a = 1;
};

struct ParticleDesc {
  int maxParticles = 100;
  float duration = -1;
  float emissionRate = 0;
  float lifespan = 1, lifespanVariance = 0;
  float angle = 90, angleVariance = 0;
  float speed = 0, speedVariance = 0;
  float gravityX = 0, gravityY = 0;
  float radialAccel = 0, radialAccelVariance = 0;
  float tangentialAccel = 0, tangentialAccelVariance = 0;
  float positionVarianceX = 0, positionVarianceY = 0;
  ParticleColor startColor, startColorVariance{0, 0, 0, 0}, endColor, endColorVariance{0, 0, 0, 0};
  float startSize = 8, startSizeVariance = 0, endSize = -1, endSizeVariance = 0;
  float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
  uint32_t blendSource = 0x0302;       // SRC_ALPHA
  uint32_t blendDestination = 0x0303;  // ONE_MINUS_SRC_ALPHA
  std::string textureFileName;
  std::string textureImageData;  // PNG bytes, may be empty
};

inline std::string particleColorText(const ParticleColor& c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "{%g,%g,%g,%g}", static_cast<double>(c.r), static_cast<double>(c.g),
                static_cast<double>(c.b), static_cast<double>(c.a));
  return buf;
}

// Parses "{r,g,b,a}"; returns `fallback` when the text is not four finite
// numbers.
inline ParticleColor parseParticleColor(const std::string& text, ParticleColor fallback) {
  float v[4];
  if (std::sscanf(text.c_str(), " { %f , %f , %f , %f }", &v[0], &v[1], &v[2], &v[3]) != 4) return fallback;
  for (float c : v)
    if (!std::isfinite(c)) return fallback;
  return ParticleColor{v[0], v[1], v[2], v[3]};
}

// The most particles a definition may keep alive.
inline constexpr int kMaxParticleCount = 100000;

// The number fields of a definition and their keys, in file order.
struct ParticleRealField {
  const char* key;
  float ParticleDesc::*field;
};
inline constexpr ParticleRealField kParticleRealFields[] = {
    {particle_keys::kDuration, &ParticleDesc::duration},
    {particle_keys::kEmissionRate, &ParticleDesc::emissionRate},
    {particle_keys::kLifespan, &ParticleDesc::lifespan},
    {particle_keys::kLifespanVariance, &ParticleDesc::lifespanVariance},
    {particle_keys::kAngle, &ParticleDesc::angle},
    {particle_keys::kAngleVariance, &ParticleDesc::angleVariance},
    {particle_keys::kSpeed, &ParticleDesc::speed},
    {particle_keys::kSpeedVariance, &ParticleDesc::speedVariance},
    {particle_keys::kGravityX, &ParticleDesc::gravityX},
    {particle_keys::kGravityY, &ParticleDesc::gravityY},
    {particle_keys::kRadialAccel, &ParticleDesc::radialAccel},
    {particle_keys::kRadialAccelVariance, &ParticleDesc::radialAccelVariance},
    {particle_keys::kTangentialAccel, &ParticleDesc::tangentialAccel},
    {particle_keys::kTangentialAccelVariance, &ParticleDesc::tangentialAccelVariance},
    {particle_keys::kPositionVarianceX, &ParticleDesc::positionVarianceX},
    {particle_keys::kPositionVarianceY, &ParticleDesc::positionVarianceY},
    {particle_keys::kStartSize, &ParticleDesc::startSize},
    {particle_keys::kStartSizeVariance, &ParticleDesc::startSizeVariance},
    {particle_keys::kEndSize, &ParticleDesc::endSize},
    {particle_keys::kEndSizeVariance, &ParticleDesc::endSizeVariance},
    {particle_keys::kStartSpin, &ParticleDesc::startSpin},
    {particle_keys::kStartSpinVariance, &ParticleDesc::startSpinVariance},
    {particle_keys::kEndSpin, &ParticleDesc::endSpin},
    {particle_keys::kEndSpinVariance, &ParticleDesc::endSpinVariance},
};

inline PlistValue particleToPlist(const ParticleDesc& d) {
  namespace k = particle_keys;
  PlistValue root = PlistValue::dict();
  root.set(k::kMaxParticles, PlistValue::integer(d.maxParticles));
  for (const auto& f : kParticleRealFields) root.set(f.key, PlistValue::real(d.*f.field));
  root.set(k::kStartColor, PlistValue::string(particleColorText(d.startColor)));
  root.set(k::kStartColorVariance, PlistValue::string(particleColorText(d.startColorVariance)));
  root.set(k::kEndColor, PlistValue::string(particleColorText(d.endColor)));
  root.set(k::kEndColorVariance, PlistValue::string(particleColorText(d.endColorVariance)));
  root.set(k::kBlendSource, PlistValue::integer(d.blendSource));
  root.set(k::kBlendDestination, PlistValue::integer(d.blendDestination));
  root.set(k::kTextureFileName, PlistValue::string(d.textureFileName));
  if (!d.textureImageData.empty()) root.set(k::kTextureImageData, PlistValue::data(d.textureImageData));
  return root;
}

// Reads a definition from a parsed property list (missing keys keep their
// defaults). Returns false, with the reason in `error`, when the root is not
// a dictionary or a number is out of range: "maxParticles" outside
// 0..kMaxParticleCount, a real beyond a float's range (or not a number), a
// blend factor that is negative or beyond 32 bits. Blend factors that fit but
// are unknown are the particle system's to replace.
inline bool particleFromPlist(const PlistValue& root, ParticleDesc& d, std::string* error = nullptr) {
  namespace k = particle_keys;
  d = ParticleDesc{};
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    d = ParticleDesc{};
    return false;
  };
  if (!root.isDict()) return refuse("the root is not a dictionary");
  const double count = root.getDouble(k::kMaxParticles, d.maxParticles);
  if (!(count >= 0 && count < kMaxParticleCount + 1.0)) return refuse(std::string(k::kMaxParticles) + " out of range");
  d.maxParticles = static_cast<int>(count);
  for (const auto& f : kParticleRealFields)
    if (!toFloat(root.getDouble(f.key, d.*f.field), d.*f.field)) return refuse(std::string(f.key) + " out of range");
  d.startColor = parseParticleColor(root.getString(k::kStartColor), d.startColor);
  d.startColorVariance = parseParticleColor(root.getString(k::kStartColorVariance), d.startColorVariance);
  d.endColor = parseParticleColor(root.getString(k::kEndColor), d.endColor);
  d.endColorVariance = parseParticleColor(root.getString(k::kEndColorVariance), d.endColorVariance);
  for (auto [key, field] : {std::pair{k::kBlendSource, &ParticleDesc::blendSource},
                            std::pair{k::kBlendDestination, &ParticleDesc::blendDestination}})
    if (!toInteger(root.getDouble(key, d.*field), d.*field)) return refuse(std::string(key) + " out of range");
  d.textureFileName = root.getString(k::kTextureFileName);
  if (const PlistValue* data = root.find(k::kTextureImageData)) d.textureImageData = data->asString();
  return true;
}

inline bool writeParticlePlist(const std::string& path, const ParticleDesc& d) {
  return writePlist(path, particleToPlist(d));
}

}  // namespace engine::formats
