#pragma once
// The car's outer skin as a function: cross-sections lofted along z. A section at z is two
// superellipse halves that meet at the belt line (widest, with vertical sides there): the upper half
// up to the top line (bonnet, windscreen, roof, rear window, boot), pulled in by the tumblehome over
// the cabin; the lower half down to the underside, which rises over the wheel arches. The outline
// seen from above is a superellipse, so nose and tail round off and close the skin.
// Angle phi runs around a section: 0 on the right at the belt, pi/2 on top, pi on the left, 3pi/2
// underneath. Everything is computed in double so the same parameters give the same floats.
#include <vector>

#include "cargen/CarParams.h"
#include "engine/core/Vector3.h"

namespace cargen {

class BodySurface {
 public:
  explicit BodySurface(const CarParams& params);

  const CarParams& Params() const { return p_; }
  double FrontZ() const { return front_; }
  double RearZ() const { return rear_; }
  double WindscreenFootZ() const { return front_ - p_.bonnetLength; }
  double DeckZ() const { return rear_ + p_.bootLength; }  // foot of the rear window
  double ArchRadius() const { return p_.wheelRadius + 0.06; }

  double HalfWidth(double z) const;  // at the belt
  double TopY(double z) const;
  double BottomY(double z) const;
  double BeltY(double z) const;
  double RoofHalfWidth(double z) const;  // half width the upper half pulls in to

  engine::Vector3 Point(double phi, double z) const;
  // Distance from p to the section at p.z, sampled finely; for checks, not for building.
  double DistanceToSection(const engine::Vector3& p) const;

 private:
  double Cabin(double z) const;  // 0 outside the greenhouse, 1 under the roof, smooth in between
  double TopRaw(double z) const;

  CarParams p_;
  double front_, rear_;
  std::vector<double> topZ_, topY_;  // the top line's corners, z descending
};

}  // namespace cargen
