#include "cargen/CarModel.h"

#include <algorithm>
#include <cmath>

#include "cargen/BodyGrid.h"
#include "cargen/WheelMesh.h"
#include "engine/assets/ContentJson.h"
#include "engine/core/Quaternion.h"
#include "meshkit/MeshBuilder.h"

namespace cargen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Rise of the underside beyond the axles (about 17 degrees, a road car's approach angle).
constexpr double kApproachSlope = 0.3;
// The hull's floor above the ground, at least, as a share of the wheel's radius.
constexpr double kFloorShare = 0.65;
using engine::Vector2;
using engine::Vector3;

// kMat has to be defined before the paths below, since they are built from it at start-up in the
// order written.
const std::string kMat = "materials/cars/";
const std::string kTrim = kMat + "Trim.json";
const std::string kGlass = kMat + "Glass.json";
const std::string kGlassBroken = kMat + "GlassBroken.json";
const std::string kTyre = kMat + "Tyre.json";
const std::string kBrake = kMat + "Brake.json";
const std::string kInterior = kMat + "Interior.json";

// Which side of the section a cut spans. Angles are given on the right half (-pi/2..pi/2).
enum class Span { Right, Left, AcrossTop, AcrossBottom };

// A rectangle on the skin, from zLo to zHi along the car and over a range of section angles. The
// order of a list of regions matters: in BuildSkin the first one covering a cell keeps it.
struct Region {
  Region(std::string n, std::string f, PartKind k, double lo, double hi, Span sp, double pa, double pb,
         std::vector<std::string> m, std::string light = "", std::string on = "")
      : name(std::move(n)),
        file(std::move(f)),
        kind(k),
        zLo(lo),
        zHi(hi),
        span(sp),
        a(pa),
        b(pb),
        materials(std::move(m)),
        lightType(std::move(light)),
        onMaterial(std::move(on)) {}

  std::string name, file;
  PartKind kind = PartKind::Panel;  // Body marks an opening: cut away, nothing put back
  double zLo = 0, zHi = 0;
  Span span = Span::Right;
  // Values are kept for the right half even when the span is Left; Covers mirrors them with pi -
  // angle, so a pair of parts can share the same two numbers.
  double a = 0, b = 0;  // right-half angles; AcrossTop uses a, AcrossBottom uses b
  std::vector<std::string> materials;
  std::string lightType, onMaterial;
};

// Expects phi as the grid gives it, from -pi/2 up to 3pi/2. BuildSkin passes cell centres, which
// lie between grid lines, so the inclusive bounds do not hand a border cell to two neighbours. A
// range with zLo above zHi covers nothing. For example 0.08 to 1.05 on the right becomes about
// 2.09 to 3.06 on the left.
bool Covers(const Region& r, double z, double phi) {
  if (z < r.zLo || z > r.zHi) return false;
  switch (r.span) {
    case Span::Right:
      return phi >= r.a && phi <= r.b;
    case Span::Left:
      return phi >= kPi - r.b && phi <= kPi - r.a;
    case Span::AcrossTop:
      return phi >= r.a && phi <= kPi - r.a;
    case Span::AcrossBottom:
      return phi <= r.b || phi >= kPi - r.b;
  }
  return false;
}

// The outer vectors run in parallel, one entry per sub-mesh, and v[s] and n[s] must have equal
// length. Indices in t[s] count from the start of that sub-mesh.
std::unique_ptr<engine::Mesh> MakeMesh(const std::string& name, std::vector<std::vector<Vector3>> v,
                                       std::vector<std::vector<Vector3>> n,
                                       std::vector<std::vector<uint32_t>> t) {
  // Sub-meshes one after another in one vertex list, each with its own run of vertices.
  std::vector<Vector3> vertices, normals;
  std::vector<std::vector<uint32_t>> tris(v.size());
  for (size_t s = 0; s < v.size(); ++s) {
    // The base is taken before this sub-mesh's vertices go in: after a first sub-mesh of 100
    // vertices, index 3 of the second becomes 103.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), v[s].begin(), v[s].end());
    normals.insert(normals.end(), n[s].begin(), n[s].end());
    for (uint32_t i : t[s]) tris[s].push_back(base + i);
  }
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetName(name);
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetSubMeshCount(static_cast<int>(tris.size()));
  for (size_t s = 0; s < tris.size(); ++s) mesh->SetTriangles(tris[s], static_cast<int>(s));
  mesh->RecalculateBounds();
  return mesh;
}

// Plain average of the vertices, so it leans towards places where grid lines are dense. It sums in
// double, and an empty list gives the origin instead of a division by zero.
Vector3 Centroid(const std::vector<Vector3>& v) {
  double x = 0, y = 0, z = 0;
  for (const Vector3& p : v) {
    x += p.x;
    y += p.y;
    z += p.z;
  }
  const double n = v.empty() ? 1.0 : static_cast<double>(v.size());
  return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

engine::Json ColorJson(const engine::Color& c) {
  return engine::Json::array({engine::FloatToJson(c.r), engine::FloatToJson(c.g), engine::FloatToJson(c.b),
                              engine::FloatToJson(c.a)});
}

}  // namespace

// Optional keys are written only when they say something: black emission leaves the key out
// whatever its alpha, and the two flags appear only when true.
std::string CarModel::MaterialText(const engine::Color& base, float roughness, float metalness,
                                   const engine::Color& emission, bool transparent, bool doubleSided) {
  engine::Json fields = engine::Json::object();
  fields["baseColor"] = ColorJson(base);
  fields["roughness"] = engine::FloatToJson(roughness);
  fields["metalness"] = engine::FloatToJson(metalness);
  if (emission.r > 0 || emission.g > 0 || emission.b > 0) fields["emission"] = ColorJson(emission);
  if (transparent) fields["transparent"] = true;
  if (doubleSided) fields["doubleSided"] = true;
  engine::Json json = engine::Json::object();
  json["type"] = "Material";
  json["fields"] = fields;
  return engine::DumpJson(json);
}

// The car's id is part of the file name, so each id gets a paint and a rim file of its own.
std::string CarModel::PaintMaterial(const std::string& id) { return kMat + id + "Paint.json"; }
std::string CarModel::RimMaterial(const std::string& id) { return kMat + id + "Rim.json"; }

CarModel::CarModel(const CarParams& params) : params_(params), surface_(params) {
  const CarParams& p = params_;
  // Negative x is the left side, so the driver sits on the left; a car 1.8 wide gives x = -0.369.
  const double driverX = -0.205 * p.width;
  const double seatZ = surface_.WindscreenFootZ() - 1.05;
  // The eye is 42 cm over the belt but stays at least 10 cm under the roof height. It must be set
  // before BuildInterior, which takes the seat position back out of it.
  eye_ = {static_cast<float>(driverX),
          static_cast<float>(std::min<double>(p.height - 0.1, p.beltHeight + 0.42)),
          static_cast<float>(seatZ + 0.02)};
  // The height follows the car's: 1.4 m gives 0.504 + 0.04 = 0.544. The z offset counts from the
  // middle of the wheelbase and moves behind it for a mid-engined car.
  com_ = {0, 0.36f * p.height + 0.04f, p.midEngine ? -0.18f : 0.12f};
  BuildSkin();
  BuildWheels();
  BuildInterior();
  BuildCollision();
}

// Exact name, first match, null when there is none. The pointer goes into parts_ itself, so it
// holds only while that list is unchanged.
const CarPart* CarModel::Find(const std::string& name) const {
  for (const CarPart& part : parts_)
    if (part.name == name) return &part;
  return nullptr;
}

// Even indices are left and the first two are front: 0 front left, 1 front right, 2 rear left, 3
// rear right. The centre is one radius up, which puts the ground at y = 0.
Vector3 CarModel::WheelCentre(int index) const {
  const float x = (index % 2 == 0 ? -0.5f : 0.5f) * params_.track;
  const float z = (index < 2 ? 0.5f : -0.5f) * params_.wheelbase;
  return {x, params_.wheelRadius, z};
}

// Works in a fixed order: list the regions, turn their edges into grid cuts, build the grid, share
// out the cells, then make meshes. A region added after the cuts are collected would get ragged
// edges, since its limits would not be grid lines.
void CarModel::BuildSkin() {
  const CarParams& p = params_;
  const BodySurface& s = surface_;
  const double front = s.FrontZ(), rear = s.RearZ();
  const double foot = s.WindscreenFootZ(), deck = s.DeckZ();
  const double arch = s.ArchRadius();
  const double frontAxle = 0.5 * p.wheelbase, rearAxle = -0.5 * p.wheelbase;
  const std::string paint = PaintMaterial(p.id);

  // Door lines between the arches.
  const double doorFront = frontAxle - arch - 0.06;
  const double doorRearLimit = rearAxle + arch + 0.06;
  const double avail = doorFront - doorRearLimit;
  const bool fourDoors = p.doors == 4;
  // With a 2.6 wheelbase and 0.32 wheels the arch radius is 0.38, so the doors have from 0.86 back
  // to -0.86, or 1.72 m. The pillar then falls at 0.86 - 0.52 * 1.72 = -0.034.
  const double pillarB = doorFront - 0.52 * avail;
  // A two-door car has one long door; a pickup's must end before the cab does.
  double frontDoorRear =
      fourDoors || p.slidingDoor ? pillarB + 0.01 : doorFront - std::min(0.72 * avail, 1.25);
  // z falls towards the tail, so taking the larger value shortens the door: it ends at least 10 cm
  // ahead of the roof's rear edge.
  if (p.style == BodyStyle::Pickup) frontDoorRear = std::max(frontDoorRear, p.roofRear + 0.1);

  std::vector<Region> regions;
  const auto add = [&](const Region& r) { regions.push_back(r); };
  const std::vector<std::string> paintOnly = {paint};
  const std::vector<std::string> glass = {kGlass};

  // Glass first: where a window and a panel meet, the window keeps the cells.
  add({"Windscreen", "Windscreen.gltf", PartKind::Glass, p.roofFront + 0.03, foot - 0.04, Span::AcrossTop,
       0.7, 0, glass});
  add({"Rear Window", "RearWindow.gltf", PartKind::Glass, deck + 0.03, p.roofRear - 0.03, Span::AcrossTop,
       0.7, 0, glass});
  // Side windows run forward under the A-pillar nearly to the windscreen's foot.
  const double windowFront = foot - 0.1 * (foot - p.roofFront);
  const double windowRear = p.roofRear + 0.08;
  // Splitting the side glass needs a second door on at least one side and more than 15 cm of glass
  // left behind the pillar; otherwise one window per side runs the whole length.
  const bool rearWindows = (fourDoors || p.slidingDoor) && pillarB - 0.04 > windowRear + 0.15;
  if (rearWindows) {
    // The glass starts at 0.08 and the doors end at 0.05, so a thin strip of painted shell stays
    // between them. The two panes leave 8 cm of shell around pillarB.
    add({"Window FR", "WindowFR.gltf", PartKind::Glass, pillarB + 0.04, windowFront, Span::Right, 0.08, 1.05,
         glass});
    add({"Window FL", "WindowFL.gltf", PartKind::Glass, pillarB + 0.04, windowFront, Span::Left, 0.08, 1.05,
         glass});
    add({"Window RR", "WindowRR.gltf", PartKind::Glass, windowRear, pillarB - 0.04, Span::Right, 0.08, 1.05,
         glass});
    add({"Window RL", "WindowRL.gltf", PartKind::Glass, windowRear, pillarB - 0.04, Span::Left, 0.08, 1.05,
         glass});
  } else {
    add({"Window R", "WindowR.gltf", PartKind::Glass, windowRear, windowFront, Span::Right, 0.08, 1.05,
         glass});
    add({"Window L", "WindowL.gltf", PartKind::Glass, windowRear, windowFront, Span::Left, 0.08, 1.05,
         glass});
  }

  // Panels.
  add({"Bumper Front", "BumperFront.gltf", PartKind::Panel, front - 0.3, front, Span::AcrossBottom, 0, -0.35,
       paintOnly});
  add({"Bumper Rear", "BumperRear.gltf", PartKind::Panel, rear, rear + 0.28, Span::AcrossBottom, 0, -0.35,
       paintOnly});
  // The top panels start at 0.16 and the bumpers stop at -0.35, so the side skin between them
  // stays shell, and the lamps lie over it.
  add({"Bonnet", "Bonnet.gltf", PartKind::Panel, foot, front - 0.1, Span::AcrossTop, 0.16, 0, paintOnly});
  const bool pickup = p.style == BodyStyle::Pickup;
  if (pickup) {
    add({"Tailgate", "Tailgate.gltf", PartKind::Panel, rear, rear + 0.12, Span::AcrossTop, 0.02, 0,
         paintOnly});
    // This only opens the skin. The floor and walls built further down use the same two z limits,
    // so change them together.
    add({"Bed", "", PartKind::Body, rear + 0.12, deck - 0.06, Span::AcrossTop, 0.3, 0, {}});
  } else {
    // The name also picks the hinge later on, where "Tailgate" is told apart from a pickup's by
    // the pickup flag.
    const char* name = p.style == BodyStyle::Hatchback || p.style == BodyStyle::Van ? "Tailgate" : "Boot";
    add({name, std::string(name) + ".gltf", PartKind::Panel, rear + 0.04, deck - 0.01, Span::AcrossTop, 0.16,
         0, paintOnly});
  }
  add({"Door FR", "DoorFR.gltf", PartKind::Panel, frontDoorRear, doorFront, Span::Right, -1.0, 0.05,
       paintOnly});
  add({"Door FL", "DoorFL.gltf", PartKind::Panel, frontDoorRear, doorFront, Span::Left, -1.0, 0.05,
       paintOnly});
  if (fourDoors) {
    // The rear door stops 1 cm behind pillarB and the front one 1 cm ahead of it, leaving a 2 cm
    // post of shell.
    add({"Door RR", "DoorRR.gltf", PartKind::Panel, doorRearLimit, pillarB - 0.01, Span::Right, -1.0, 0.05,
         paintOnly});
    add({"Door RL", "DoorRL.gltf", PartKind::Panel, doorRearLimit, pillarB - 0.01, Span::Left, -1.0, 0.05,
         paintOnly});
  } else if (p.slidingDoor) {
    // Right side only; on the left the skin behind the front door stays shell unless a window
    // takes it.
    add({"Sliding Door", "SlidingDoor.gltf", PartKind::Panel, doorRearLimit, pillarB - 0.01, Span::Right,
         -1.0, 0.05, paintOnly});
  }

  // Lamps sit proud of whatever skin is under them, so they do not cut it.
  std::vector<Region> lamps;
  // One base name gives both materials, such as Headlight.json and HeadlightOn.json. Materials()
  // must list both under exactly these names.
  const auto lamp = [&](const std::string& name, const std::string& file, double zLo, double zHi, Span span,
                        double a, double b, const std::string& material, const std::string& type) {
    lamps.push_back({name,
                     file,
                     PartKind::Lamp,
                     zLo,
                     zHi,
                     span,
                     a,
                     b,
                     {kMat + material + ".json"},
                     type,
                     kMat + material + "On.json"});
  };
  // Lamps on one end are kept apart by small gaps: the headlight ends at -0.12 and the indicator
  // starts below it at -0.16. At the tail the reversing light stops 5 mm short of the brake light
  // in z.
  lamp("Headlight R", "HeadlightR.gltf", front - 0.26, front - 0.07, Span::Right, -0.12, 0.16, "Headlight",
       "Main");
  lamp("Headlight L", "HeadlightL.gltf", front - 0.26, front - 0.07, Span::Left, -0.12, 0.16, "Headlight",
       "Main");
  lamp("Indicator FR", "IndicatorFR.gltf", front - 0.26, front - 0.07, Span::Right, -0.28, -0.16, "Indicator",
       "TurnRight");
  lamp("Indicator FL", "IndicatorFL.gltf", front - 0.26, front - 0.07, Span::Left, -0.28, -0.16, "Indicator",
       "TurnLeft");
  lamp("Brake Light R", "BrakeLightR.gltf", rear + 0.05, rear + 0.22, Span::Right, -0.04, 0.2, "BrakeLight",
       "Brake");
  lamp("Brake Light L", "BrakeLightL.gltf", rear + 0.05, rear + 0.22, Span::Left, -0.04, 0.2, "BrakeLight",
       "Brake");
  lamp("Indicator RR", "IndicatorRR.gltf", rear + 0.05, rear + 0.22, Span::Right, -0.2, -0.08, "Indicator",
       "TurnRight");
  lamp("Indicator RL", "IndicatorRL.gltf", rear + 0.05, rear + 0.22, Span::Left, -0.2, -0.08, "Indicator",
       "TurnLeft");
  lamp("Reverse Light R", "ReverseLightR.gltf", rear + 0.012, rear + 0.045, Span::Right, -0.04, 0.2,
       "ReverseLight", "Reverse");
  lamp("Reverse Light L", "ReverseLightL.gltf", rear + 0.012, rear + 0.045, Span::Left, -0.04, 0.2,
       "ReverseLight", "Reverse");

  // Every cut is a grid line; each wheel arch is a step, two rows 4 mm apart.
  std::vector<double> zCuts, phiCuts = {0.0, -1.25};
  // Lamps add cuts as well, though they remove no skin, because their patches are also made of
  // whole cells. Only right-half angles are needed, as the grid mirrors them.
  for (const auto* list : {&regions, &lamps}) {
    for (const Region& r : *list) {
      zCuts.push_back(r.zLo);
      zCuts.push_back(r.zHi);
      if (r.span == Span::AcrossBottom) {
        phiCuts.push_back(r.b);
      } else if (r.span == Span::AcrossTop) {
        phiCuts.push_back(r.a);
      } else {
        phiCuts.push_back(r.a);
        phiCuts.push_back(r.b);
      }
    }
  }
  // The underside jumps where an arch begins. Without the close pair of rows that jump would be
  // smeared over a full row spacing and the arch edge would slant.
  for (double axle : {frontAxle, rearAxle}) {
    for (double side : {-1.0, 1.0}) {
      zCuts.push_back(axle + side * arch);
      zCuts.push_back(axle + side * (arch + 0.004));
    }
  }
  // Nose and tail close within their last few centimetres: extra rows there keep them round.
  for (double d : {0.002, 0.005, 0.01, 0.017, 0.026, 0.038, 0.055, 0.075, 0.1}) {
    zCuts.push_back(front - d);
    zCuts.push_back(rear + d);
  }
  // About 35 rows per metre, so a 4.4 m car asks for 154. The final count differs, since the cuts
  // are added and evenly spaced rows that crowd a cut are left out.
  const int rows = static_cast<int>(std::lround(p.length * 35));
  const BodyGrid grid(s, zCuts, phiCuts, rows, 84);

  // Each cell goes to the first region covering it; the rest is shell.
  std::vector<std::vector<GridCell>> owned(regions.size());
  std::vector<GridCell> paintCells, underCells;
  for (int i = 0; i + 1 < grid.Rows(); ++i) {
    for (int j = 0; j < grid.Cols(); ++j) {
      const GridCell cell{i, j};
      const double z = grid.CellZ(cell), phi = grid.CellPhi(cell);
      // The search stops at the first hit, which is what makes the order of `regions` a priority.
      int owner = -1;
      for (size_t r = 0; r < regions.size() && owner < 0; ++r)
        if (Covers(regions[r], z, phi)) owner = static_cast<int>(r);
      // Cells of an opening are claimed here too and then never drawn, which leaves the hole.
      // Unclaimed cells split into paint and underbody at 1.25 below the belt; the same angle is
      // among the phi cuts, so the colour edge follows a grid line.
      if (owner >= 0) {
        owned[static_cast<size_t>(owner)].push_back(cell);
      } else if (phi < -1.25 || phi > kPi + 1.25) {
        underCells.push_back(cell);  // the underbody in black
      } else {
        paintCells.push_back(cell);
      }
    }
  }

  // The body: paint, then trim (underbody, spoiler, a pickup's bed).
  std::vector<std::vector<Vector3>> bv(2), bn(2);
  std::vector<std::vector<uint32_t>> bt(2);
  grid.AddCells(paintCells, {0, 0, 0}, 0, bv[0], bn[0], bt[0]);
  grid.AddCells(underCells, {0, 0, 0}, 0, bv[1], bn[1], bt[1]);
  meshkit::MeshBuilder extra;
  extra.BeginSubMesh();
  if (p.spoiler) {
    // A wing carrying the roof line on back over the tailgate, on two stays; no higher than the roof.
    const float z = p.roofRear - 0.1f;
    const float y = p.height - 0.03f;
    // Full width is twice the half width, so 1.9 makes the wing 95 % as wide as the roof there.
    const float w = static_cast<float>(s.RoofHalfWidth(z)) * 1.9f;
    extra.Box({0, y, z}, {w, 0.025f, 0.26f}, engine::Quaternion::Euler(-4, 0, 0));
    // Gap between the wing's middle and the skin below it. The stays fill exactly this gap and are
    // left out when it is 1 cm or less.
    const float stay = y - static_cast<float>(s.TopY(z + 0.05));
    if (stay > 0.01f)
      for (float side : {-1.0f, 1.0f})
        extra.Box({side * w * 0.4f, y - 0.5f * stay, z + 0.05f}, {0.03f, stay, 0.08f});
  }
  if (pickup) {
    // The bed: a floor and four walls facing in, hanging from the rails.
    const float zLo = rear + 0.12f, zHi = static_cast<float>(deck) - 0.06f;
    // An arch tops out at wheelRadius + ArchRadius(), that is 2 * wheelRadius + 0.06, so the
    // second value keeps the floor 3 cm above it. With 0.38 wheels and a deck at 1.1 the floor is
    // at 0.85, not 0.6.
    const float floorY = std::max(p.deckHeight - 0.5f, 2 * p.wheelRadius + 0.09f);  // over the arches
    const float topY = p.deckHeight - 0.02f;
    const float hw = static_cast<float>(s.HalfWidth(0.5 * (zLo + zHi))) * 0.9f;
    // Opposite walls list their corners in the same order with opposite normals, so the corner
    // order alone does not tell which way a wall faces.
    const auto wall = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
      extra.Quad(extra.Vertex(a, n), extra.Vertex(b, n), extra.Vertex(c, n), extra.Vertex(d, n));
    };
    wall({-hw, floorY, zLo}, {hw, floorY, zLo}, {hw, floorY, zHi}, {-hw, floorY, zHi}, {0, 1, 0});
    wall({-hw, floorY, zLo}, {-hw, topY, zLo}, {-hw, topY, zHi}, {-hw, floorY, zHi}, {1, 0, 0});
    wall({hw, floorY, zLo}, {hw, topY, zLo}, {hw, topY, zHi}, {hw, floorY, zHi}, {-1, 0, 0});
    wall({-hw, floorY, zLo}, {hw, floorY, zLo}, {hw, topY, zLo}, {-hw, topY, zLo}, {0, 0, 1});
    wall({-hw, floorY, zHi}, {hw, floorY, zHi}, {hw, topY, zHi}, {-hw, topY, zHi}, {0, 0, -1});
  }
  const std::unique_ptr<engine::Mesh> extraMesh = extra.Finish("extra");
  if (extraMesh->TriangleIndexCount() > 0) {
    // Read the size before inserting: the extra triangles count from their own first vertex and
    // must be moved past the underbody's.
    const uint32_t base = static_cast<uint32_t>(bv[1].size());
    bv[1].insert(bv[1].end(), extraMesh->Vertices().begin(), extraMesh->Vertices().end());
    bn[1].insert(bn[1].end(), extraMesh->Normals().begin(), extraMesh->Normals().end());
    for (uint32_t i : extraMesh->Triangles(0)) bt[1].push_back(base + i);
  }
  CarPart body;
  body.name = "Body";
  body.file = "Body.gltf";
  body.kind = PartKind::Body;
  body.mesh = MakeMesh(p.id + " Body", bv, bn, bt);
  // The order matches bv: paint cells are sub-mesh 0, underbody and extras sub-mesh 1.
  body.materials = {paint, kTrim};
  parts_.push_back(std::move(body));

  // The cut parts, each at its own origin.
  for (size_t r = 0; r < regions.size(); ++r) {
    const Region& reg = regions[r];
    // A region can end up with no cells when earlier ones took them all or its z range is empty.
    // It then yields no part, and Find returns null for that name.
    if (reg.kind == PartKind::Body || owned[r].empty()) continue;
    CarPart part;
    part.name = reg.name;
    part.file = reg.file;
    part.kind = reg.kind;
    part.materials = reg.materials;
    const bool right = reg.span == Span::Right;
    if (reg.kind == PartKind::Panel) {
      // Hinge lines: doors at their front edge (up through the belt), bonnet at the windscreen,
      // boot lid at the rear window, a pickup's tailgate at its foot, bumpers hanging from the right
      // end. Axes point so that a positive angle opens the panel.
      const double side = right ? 0.0 : kPi;
      // Tests whether the name begins with "Door", so "Sliding Door" does not match and reaches
      // its own branch below.
      if (reg.name.rfind("Door", 0) == 0) {
        part.position = s.Point(side, reg.zHi);
        part.axis = {0, right ? -1.0f : 1.0f, 0};
        part.maxAngle = 70;
      } else if (reg.name == "Sliding Door") {
        part.position = s.Point(0, reg.zHi);
        part.sliding = true;
        part.axis = {0, 0, -1};
        part.maxAngle = 0;
      } else if (reg.name == "Bonnet") {
        part.position = s.Point(kPi / 2, reg.zLo);
        part.axis = {-1, 0, 0};
        part.maxAngle = 60;
      } else if (reg.name == "Boot" || (reg.name == "Tailgate" && !pickup)) {
        part.position = s.Point(kPi / 2, reg.zHi);
        part.axis = {1, 0, 0};
        part.maxAngle = 70;
      } else if (reg.name == "Tailgate") {
        // There is no lid edge to hinge on, so the origin is set by hand: belt height, halfway
        // through the tailgate's 12 cm depth.
        part.position = {0, static_cast<float>(s.BeltY(rear)), static_cast<float>(rear + 0.06)};
        part.axis = {-1, 0, 0};
        part.maxAngle = 90;
      } else {  // bumpers
        // Picks the bumper's inner edge, the one facing the middle of the car: zLo at the front,
        // zHi at the rear. The angle is the bumper's upper edge on the right.
        const double z = reg.name == "Bumper Front" ? reg.zLo : reg.zHi;
        part.position = s.Point(-0.35, z);
        part.axis = {0, 0, 1};
        part.maxAngle = 45;
      }
    }
    std::vector<std::vector<Vector3>> v(1), n(1);
    std::vector<std::vector<uint32_t>> t(1);
    if (reg.kind == PartKind::Glass) {
      // The middle of a pane is known only once its vertices exist, so they are made in car
      // coordinates first and shifted afterwards. Panels already have their hinge point and pass
      // it in directly.
      grid.AddCells(owned[r], {0, 0, 0}, 0, v[0], n[0], t[0]);
      part.position = Centroid(v[0]);
      for (Vector3& q : v[0]) q = q - part.position;
      part.brokenMaterial = kGlassBroken;
    } else {
      grid.AddCells(owned[r], part.position, 0, v[0], n[0], t[0]);
    }
    part.mesh = MakeMesh(p.id + " " + reg.name, v, n, t);
    parts_.push_back(std::move(part));
  }

  // Lamps: patches of the skin 4 mm proud, origin at their middle.
  for (const Region& reg : lamps) {
    // Cells are picked from the whole grid whoever owns them, so a lamp may lie across shell and
    // panel alike. Without the lift its surface would coincide with the skin below and flicker.
    std::vector<GridCell> cells;
    for (int i = 0; i + 1 < grid.Rows(); ++i)
      for (int j = 0; j < grid.Cols(); ++j)
        if (Covers(reg, grid.CellZ({i, j}), grid.CellPhi({i, j}))) cells.push_back({i, j});
    std::vector<std::vector<Vector3>> v(1), n(1);
    std::vector<std::vector<uint32_t>> t(1);
    grid.AddCells(cells, {0, 0, 0}, 0.004f, v[0], n[0], t[0]);
    CarPart part;
    part.name = reg.name;
    part.file = reg.file;
    part.kind = PartKind::Lamp;
    part.materials = reg.materials;
    part.lightType = reg.lightType;
    part.onMaterial = reg.onMaterial;
    part.brokenMaterial = kGlassBroken;
    part.position = Centroid(v[0]);
    for (Vector3& q : v[0]) q = q - part.position;
    part.mesh = MakeMesh(p.id + " " + reg.name, v, n, t);
    parts_.push_back(std::move(part));
  }
}

// Two wheel meshes and two hub meshes are made around their own centres; WheelCentre gives the
// four places for them. Only the right side is modelled, and the left is its mirror image.
void CarModel::BuildWheels() {
  const CarParams& p = params_;
  const float hw = 0.5f * p.wheelWidth, rim = p.wheelRadius * 0.68f;
  const std::unique_ptr<engine::Mesh> right =
      WheelMesh::Right(p.wheelRadius, p.wheelWidth, p.id + " Wheel R");
  CarPart wr;
  wr.name = "Wheel R";
  wr.file = "WheelR.gltf";
  wr.kind = PartKind::Wheel;
  wr.materials = {kTyre, RimMaterial(p.id)};
  wr.mesh = right->Clone();
  wr.mesh->SetName(p.id + " Wheel R");
  CarPart wl;
  wl.name = "Wheel L";
  wl.file = "WheelL.gltf";
  wl.kind = PartKind::Wheel;
  wl.materials = wr.materials;
  wl.mesh = meshkit::MirrorX(*right, p.id + " Wheel L");
  // wl took its copy of the materials from wr above, so wr may be moved away only after that.
  parts_.push_back(std::move(wl));
  parts_.push_back(std::move(wr));

  // Hub: brake disc and calliper, steered with the wheel but not spinning.
  meshkit::MeshBuilder h;
  h.BeginSubMesh();
  // With a wheel 0.2 wide, x0 is -0.035 and x1 is -0.009: a disc 26 mm thick, inboard of the
  // wheel's middle.
  const float disc = rim * 0.8f, x0 = -hw * 0.35f, x1 = x0 + 0.026f;
  // The profile goes up one face, across the edge and down the other. It stops at a radius of 1 mm
  // instead of zero at the axis.
  h.Lathe({0, 0, 0}, {{x0, 0.001f}, {x0, disc}, {x1, disc}, {x1, 0.001f}}, 32);
  // The calliper's middle is about 0.83 of the disc radius from the axle, up and to the rear.
  h.Box({x0 - 0.005f, disc * 0.55f, -disc * 0.62f}, {0.06f, disc * 0.5f, disc * 0.28f},
        engine::Quaternion::AngleAxis(-40, {1, 0, 0}));
  const std::unique_ptr<engine::Mesh> hubRight = h.Finish(p.id + " Hub R");
  for (const bool left : {true, false}) {
    CarPart hub;
    hub.name = left ? "Hub L" : "Hub R";
    hub.file = left ? "HubL.gltf" : "HubR.gltf";
    hub.kind = PartKind::Hub;
    hub.materials = {kBrake};
    hub.mesh = left ? meshkit::MirrorX(*hubRight, p.id + " Hub L") : hubRight->Clone();
    hub.mesh->SetName(p.id + " " + hub.name);
    parts_.push_back(std::move(hub));
  }
}

// Needs eye_ from the constructor. The dashboard and seats are modelled in car coordinates; only
// the steering wheel gets an origin of its own, so that it can turn.
void CarModel::BuildInterior() {
  const CarParams& p = params_;
  const BodySurface& s = surface_;
  const float foot = static_cast<float>(s.WindscreenFootZ());
  const float belt = p.beltHeight;
  const float driverX = eye_.x;

  // Dashboard across the cabin under the windscreen, with the driver's binnacle.
  meshkit::MeshBuilder d;
  d.BeginSubMesh();
  const float dashZ = foot - 0.22f;
  // The factor 1.7 on a half width makes the dashboard 85 % of the body's width at that z, which
  // leaves room at the sides.
  const float dashW = static_cast<float>(s.HalfWidth(dashZ)) * 1.7f;
  d.Box({0, belt - 0.05f, dashZ}, {dashW, 0.2f, 0.34f});
  d.Box({driverX, belt + 0.07f, dashZ - 0.1f}, {0.36f, 0.07f, 0.16f}, engine::Quaternion::Euler(-12, 0, 0));
  d.Box({0, belt - 0.22f, dashZ - 0.25f}, {0.22f, 0.3f, 0.45f});  // centre console
  CarPart dash;
  dash.name = "Dashboard";
  dash.file = "Dashboard.gltf";
  dash.kind = PartKind::Interior;
  dash.materials = {kInterior};
  dash.mesh = d.Finish(p.id + " Dashboard");
  parts_.push_back(std::move(dash));

  // Steering wheel: rim, hub and three spokes, tilted back towards the driver; its origin is the
  // middle of the rim, where a steering animation would turn it.
  const Vector3 wheelCentre{driverX, belt + 0.06f, dashZ - 0.3f};
  const engine::Quaternion tilt = engine::Quaternion::Euler(-25, 0, 0);
  meshkit::MeshBuilder w;
  w.BeginSubMesh();
  w.Torus({0, 0, 0}, tilt * Vector3{1, 0, 0}, tilt * Vector3{0, 1, 0}, 0.18f, 0.016f, 36, 8);
  w.Box(tilt * Vector3{0, 0, 0.01f}, {0.09f, 0.07f, 0.05f}, tilt);
  for (float angle : {90.0f, 210.0f, 330.0f}) {
    // The spoke is first turned within the wheel's plane and then tilted with it. In the other
    // order the spokes would leave the plane of the rim.
    const engine::Quaternion q = tilt * engine::Quaternion::AngleAxis(angle, {0, 0, 1});
    // Centred at 0.11 and 0.14 long, a spoke reaches from 0.04, inside the hub, to 0.18, the rim's
    // centre line.
    w.Box(q * Vector3{0.11f, 0, 0}, {0.14f, 0.025f, 0.012f}, q);
  }
  w.Box(tilt * Vector3{0, 0, 0.16f}, {0.05f, 0.05f, 0.28f}, tilt);  // the column
  CarPart steering;
  steering.name = "Steering Wheel";
  steering.file = "SteeringWheel.gltf";
  steering.kind = PartKind::Interior;
  steering.materials = {kTrim};
  steering.position = wheelCentre;
  steering.mesh = w.Finish(p.id + " Steering Wheel");
  parts_.push_back(std::move(steering));

  // Seats and the cabin floor.
  meshkit::MeshBuilder st;
  st.BeginSubMesh();
  // Undoes the 2 cm that the constructor added to the eye; the two numbers must change together.
  const float seatZ = eye_.z - 0.02f;
  const float floorY = p.rideHeight + 0.1f;
  // Follows the belt line but keeps the cushion at least 20 cm over the floor. Ride height 0.15
  // and belt 0.9 give max(0.45, 0.48) = 0.48.
  const float cushionY = std::max(floorY + 0.2f, belt - 0.42f);
  for (float x : {driverX, -driverX}) {
    st.Box({x, cushionY, seatZ + 0.05f}, {0.5f, 0.12f, 0.5f});
    st.Box({x, cushionY + 0.35f, seatZ - 0.22f}, {0.48f, 0.62f, 0.1f}, engine::Quaternion::Euler(-12, 0, 0));
  }
  // A rear bench needs the foot of the rear window to be more than 1 m behind the front seats,
  // since its backrest sits about that far back.
  const bool rearSeats = p.style != BodyStyle::Pickup && seatZ - 0.8f > s.DeckZ() + 0.2;
  if (rearSeats) {
    st.Box({0, cushionY, seatZ - 0.78f},
           {static_cast<float>(s.HalfWidth(seatZ - 0.78)) * 1.5f, 0.14f, 0.48f});
    st.Box({0, cushionY + 0.33f, seatZ - 1.02f},
           {static_cast<float>(s.HalfWidth(seatZ - 1.02)) * 1.5f, 0.56f, 0.1f},
           engine::Quaternion::Euler(-15, 0, 0));
  }
  // Measured from the windscreen foot, the floor runs from 0.22 to 2.15 back with a bench and to
  // 1.40 without, so its length is positive in both cases.
  const float floorFront = dashZ, floorRear = rearSeats ? seatZ - 1.1f : seatZ - 0.35f;
  const float floorW = static_cast<float>(s.HalfWidth(0.5 * (floorFront + floorRear))) * 1.8f;
  st.Box({0, floorY, 0.5f * (floorFront + floorRear)}, {floorW, 0.02f, floorFront - floorRear});
  CarPart seats;
  seats.name = "Seats";
  seats.file = "Seats.gltf";
  seats.kind = PartKind::Interior;
  seats.materials = {kInterior};
  seats.mesh = st.Finish(p.id + " Seats");
  parts_.push_back(std::move(seats));
}

void CarModel::BuildCollision() {
  const CarParams& p = params_;
  const BodySurface& s = surface_;
  // Two hulls: the lower body up to just over the belt (the bonnet and boot stay inside it, the
  // arches are filled), and the cabin above the belt between the windscreen foot and the deck.
  const auto hull = [&](const std::string& name, const std::string& file, double zLo, double zHi,
                        double phiLo, double phiHi, bool lower) {
    constexpr int kRows = 14, kCols = 16;
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    std::vector<uint32_t> index;
    const double clampY = p.beltHeight + 0.12;
    // The underside stands clear of anything the tyres climb. A hull is convex, so it cannot leave
    // the wheel arches open: at the sills' height its floor would run on under the tyres and meet a
    // kerb's edge before they do, and the edge throws the car up. So the floor is at least as high
    // as most of a tyre, and ahead of the front axle and behind the rear one it rises further at the
    // approach angle, as a bumper's underside does.
    const double axle = 0.5 * p.wheelbase;
    const double floor = std::max<double>(p.rideHeight, kFloorShare * p.wheelRadius);
    const auto underside = [&](double z) {
      return floor + std::max(0.0, std::fabs(z) - axle) * kApproachSlope;
    };
    for (int i = 0; i <= kRows; ++i) {
      const double z = zLo + (zHi - zLo) * i / kRows;
      for (int j = 0; j <= kCols; ++j) {
        const double phi = phiLo + (phiHi - phiLo) * j / kCols;
        Vector3 q = s.Point(phi, z);
        if (lower) {
          q.y = static_cast<float>(std::min<double>(q.y, clampY));
          if (std::sin(phi) < 0) q.y = static_cast<float>(std::max<double>(q.y, underside(z)));
        }
        index.push_back(b.Vertex(q, q - Vector3{0, static_cast<float>(s.BeltY(z)), q.z}));
      }
    }
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kCols; ++j) {
        const uint32_t a = index[static_cast<size_t>(i * (kCols + 1) + j)];
        const uint32_t c = index[static_cast<size_t>((i + 1) * (kCols + 1) + j)];
        b.Quad(a, a + 1, c + 1, c);
      }
    CarPart part;
    part.name = name;
    part.file = file;
    part.kind = PartKind::Collision;
    part.mesh = b.Finish(p.id + " " + name);
    parts_.push_back(std::move(part));
  };
  hull("Hull Lower", "HullLower.gltf", s.RearZ(), s.FrontZ(), -kPi / 2, 3 * kPi / 2, true);
  hull("Hull Cabin", "HullCabin.gltf", s.DeckZ(), s.WindscreenFootZ(), 0, kPi, false);

  // A band round the body's outline seen from above, a centimetre outside it, from the wheel centres
  // up to as far above the centre of mass. The body is widest at the belt, well above the centre
  // of mass, and the wheels have no collider: without the band a wall meets the hull high up and
  // tips the car over its tyres. The band meets it first, level with the centre of mass, so the push
  // turns the car about its vertical axis and not over. It has little grip, so it slides along.
  {
    constexpr int kSteps = 24;
    constexpr double kOut = 0.01;
    const double lo = p.wheelRadius, hi = std::max<double>(2 * com_.y - lo, lo + 0.1);
    const double mid = 0.5 * (s.FrontZ() + s.RearZ()), half = 0.5 * (s.FrontZ() - s.RearZ());
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    std::vector<uint32_t> left, right;
    for (int i = 0; i <= kSteps; ++i) {
      // Closer together towards the ends, where the outline turns.
      const double t = std::sin(kPi * (static_cast<double>(i) / kSteps - 0.5));
      const double z = mid + t * half;
      const double x = s.HalfWidth(z) + kOut;
      const float zf = static_cast<float>(mid + t * (half + kOut));
      for (double y : {lo, hi}) {
        const float yf = static_cast<float>(y), xf = static_cast<float>(x);
        left.push_back(b.Vertex({-xf, yf, zf}, {-1, 0, 0}));
        right.push_back(b.Vertex({xf, yf, zf}, {1, 0, 0}));
      }
    }
    for (size_t i = 0; i + 2 < left.size(); i += 2) {
      b.Quad(left[i], left[i + 2], left[i + 3], left[i + 1]);
      b.Quad(right[i], right[i + 1], right[i + 3], right[i + 2]);
      b.Quad(left[i + 1], left[i + 3], right[i + 3], right[i + 1]);
      b.Quad(left[i], right[i], right[i + 2], left[i + 2]);
    }
    CarPart part;
    part.name = "Hull Band";
    part.file = "HullBand.gltf";
    part.kind = PartKind::Collision;
    part.friction = 0.2f;
    part.mesh = b.Finish(p.id + " Hull Band");
    parts_.push_back(std::move(part));
  }
}

std::vector<CarModel::MaterialFile> CarModel::Materials() const {
  const CarParams& p = params_;
  const engine::Color black = engine::Color::Black();
  return {
      {PaintMaterial(p.id), MaterialText(p.paint, 0.3f, 0.1f, black, false, true)},
      {RimMaterial(p.id), MaterialText(p.rim, 0.35f, 0.8f)},
      {kTrim, MaterialText(p.trim, 0.75f, 0.0f, black, false, true)},
      {kGlass, MaterialText({0.04f, 0.055f, 0.07f, 0.55f}, 0.1f, 0.3f, black, true, true)},
      {kGlassBroken, MaterialText({0.55f, 0.6f, 0.62f, 0.75f}, 0.85f, 0.0f, black, true, true)},
      {kTyre, MaterialText({0.02f, 0.02f, 0.02f, 1}, 0.9f, 0.0f)},
      {kBrake, MaterialText({0.22f, 0.22f, 0.23f, 1}, 0.5f, 0.7f)},
      {kInterior, MaterialText({0.09f, 0.085f, 0.08f, 1}, 0.85f, 0.0f)},
      {kMat + "Headlight.json", MaterialText({0.75f, 0.78f, 0.8f, 1}, 0.1f, 0.6f)},
      {kMat + "HeadlightOn.json", MaterialText({0.95f, 0.95f, 0.9f, 1}, 0.1f, 0.2f, {3.5f, 3.4f, 3.0f, 1})},
      {kMat + "BrakeLight.json", MaterialText({0.35f, 0.015f, 0.015f, 1}, 0.15f, 0.2f)},
      {kMat + "BrakeLightOn.json",
       MaterialText({0.8f, 0.05f, 0.04f, 1}, 0.15f, 0.1f, {3.0f, 0.1f, 0.06f, 1})},
      {kMat + "Indicator.json", MaterialText({0.45f, 0.22f, 0.02f, 1}, 0.15f, 0.2f)},
      {kMat + "IndicatorOn.json", MaterialText({0.9f, 0.5f, 0.05f, 1}, 0.15f, 0.1f, {3.0f, 1.4f, 0.1f, 1})},
      {kMat + "ReverseLight.json", MaterialText({0.7f, 0.7f, 0.72f, 1}, 0.1f, 0.5f)},
      {kMat + "ReverseLightOn.json",
       MaterialText({0.95f, 0.95f, 0.95f, 1}, 0.1f, 0.1f, {2.5f, 2.5f, 2.5f, 1})},
      {kMat + "Needle.json", MaterialText({0.95f, 0.4f, 0.05f, 1}, 0.4f, 0.0f, {1.2f, 0.45f, 0.05f, 1})},
  };
}

}  // namespace cargen
