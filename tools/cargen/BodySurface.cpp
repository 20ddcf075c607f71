#include "cargen/BodySurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cargen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUpperExponent = 3.2;  // upper half: rounded shoulders, flat-ish roof
constexpr double kLowerExponent = 4.5;  // lower half: flatter sides, square underside
constexpr double kCrown = 0.025;        // the roof's rise across its middle

double SignedPow(double v, double e) { return v < 0 ? -std::pow(-v, e) : std::pow(v, e); }
double Smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

BodySurface::BodySurface(const CarParams& params) : p_(params) {
  front_ = p_.FrontZ();
  rear_ = p_.RearZ();
  // The top line's corners from nose to tail (a pickup's deck is its bed rails).
  topZ_ = {front_, WindscreenFootZ(), p_.roofFront, p_.roofRear};
  // The roof corners sit a crown below the full height: the crown brings the middle up to it.
  topY_ = {p_.noseHeight, p_.cowlHeight, p_.height - kCrown, p_.height - kCrown};
  topZ_.push_back(DeckZ());
  topY_.push_back(p_.deckHeight);
  topZ_.push_back(rear_);
  topY_.push_back(p_.tailHeight);
}

double BodySurface::HalfWidth(double z) const {
  const double mid = 0.5 * (front_ + rear_);
  const double s = std::min(1.0, std::fabs(z - mid) / (0.5 * (front_ - rear_)));
  const double e = p_.planRoundness;
  return 0.5 * p_.width * std::pow(std::max(0.0, 1 - std::pow(s, e)), 1 / e);
}

double BodySurface::TopRaw(double z) const {
  if (z >= topZ_.front()) return topY_.front();
  for (size_t i = 1; i < topZ_.size(); ++i) {
    if (z >= topZ_[i]) {
      const double t = (z - topZ_[i]) / (topZ_[i - 1] - topZ_[i]);
      return topY_[i] + t * (topY_[i - 1] - topY_[i]);
    }
  }
  return topY_.back();
}

double BodySurface::TopY(double z) const {
  // The corners of the line rounded by averaging over 24 cm; a slight crown on the roof.
  constexpr int kTaps = 9;
  constexpr double kSpan = 0.12;
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) sum += TopRaw(z + kSpan * (2.0 * i / (kTaps - 1) - 1));
  const double crown = kCrown * Cabin(z);
  return std::max(sum / kTaps + crown, BeltY(z) + 0.03);
}

double BodySurface::BeltY(double z) const {
  // The belt rises a little towards the tail, as on most cars.
  const double t = (front_ - z) / (front_ - rear_);
  return p_.beltHeight + 0.03 * t;
}

double BodySurface::BottomY(double z) const {
  double y = p_.rideHeight;
  // The underside lifts towards both ends (approach and departure angles).
  const double lift = 0.25;
  if (z > front_ - lift) y += 0.12 * Smooth((z - (front_ - lift)) / lift);
  if (z < rear_ + lift) y += 0.1 * Smooth(((rear_ + lift) - z) / lift);
  const double axles[2] = {0.5 * p_.wheelbase, -0.5 * p_.wheelbase};
  const double r = ArchRadius();
  for (double axle : axles) {
    const double dz = z - axle;
    if (std::fabs(dz) <= r) y = std::max(y, p_.wheelRadius + std::sqrt(std::max(0.0, r * r - dz * dz)));
  }
  return std::min(y, BeltY(z) - 0.05);
}

double BodySurface::Cabin(double z) const {
  const double foot = WindscreenFootZ();
  const double deck = DeckZ();
  if (z > p_.roofFront) return Smooth((foot - z) / (foot - p_.roofFront));
  if (z >= p_.roofRear) return 1;
  return Smooth((z - deck) / (p_.roofRear - deck));
}

double BodySurface::RoofHalfWidth(double z) const { return HalfWidth(z) * (1 - p_.tumblehome * Cabin(z)); }

engine::Vector3 BodySurface::Point(double phi, double z) const {
  const double w = HalfWidth(z);
  const double belt = BeltY(z);
  const double c = std::cos(phi), s = std::sin(phi);
  double x, y;
  if (s >= 0) {
    const double e = 2 / kUpperExponent;
    const double sy = SignedPow(s, e);
    const double half = w - (w - RoofHalfWidth(z)) * sy;
    x = SignedPow(c, e) * half;
    y = belt + (TopY(z) - belt) * sy;
  } else {
    const double e = 2 / kLowerExponent;
    x = SignedPow(c, e) * w;
    y = belt + (belt - BottomY(z)) * SignedPow(s, e);
  }
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

double BodySurface::DistanceToSection(const engine::Vector3& p) const {
  // Coarse round the section, then finer around the nearest stretch.
  const auto segment = [&](double phiA, double phiB) {
    const engine::Vector3 a = Point(phiA, p.z), b = Point(phiB, p.z);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
  };
  constexpr int kCoarse = 720, kFine = 256;
  const double step = 2 * kPi / kCoarse;
  double best = std::numeric_limits<double>::max();
  int bestIndex = 0;
  for (int i = 0; i < kCoarse; ++i) {
    const double d = segment(i * step, (i + 1) * step);
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  const double from = (bestIndex - 2) * step, fine = 5 * step / kFine;
  for (int i = 0; i < kFine; ++i) best = std::min(best, segment(from + i * fine, from + (i + 1) * fine));
  return best;
}

}  // namespace cargen
