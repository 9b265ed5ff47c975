// An object's numbers by its kind, and the value's order of them.
#include "library/ObjectNumbers.h"

namespace {

using namespace SceneSchema;

// Converts an object between its typed form and the flat list of numbers in a scene value, with
// SceneSchema's layout constants giving each number's index. ValueNumbers and FromValueNumbers
// must stay mirror images, and NumberKindOf and NumberNameOf describe the same indices, so a
// change of layout touches all four. The vertex helpers check no bounds and rely on lists of
// NumberCountOf's length.
TVertex VertexAt(const std::vector<double>& value, int at) {
    return {value[std::size_t(at)], value[std::size_t(at) + 1], value[std::size_t(at) + 2]};
}

void PutVertex(std::vector<double>& value, int at, const TVertex& v) {
    value[std::size_t(at)] = v.x;
    value[std::size_t(at) + 1] = v.y;
    value[std::size_t(at) + 2] = v.z;
}

}  // namespace

TObjectType TypeOf(const TObjectNumbers& numbers) {
    return std::holds_alternative<TBoxNumbers>(numbers) ? TObjectType::Box : TObjectType::Wall;
}

// The visit compiles because both alternatives have a member called material; a further kind would
// need one too.
double MaterialOf(const TObjectNumbers& numbers) {
    return std::visit([](const auto& object) { return object.material; }, numbers);
}

void SetMaterial(TObjectNumbers& numbers, double material) {
    std::visit([material](auto& object) { object.material = material; }, numbers);
}

// The material is tested first because its index means the same in both kinds. A box's sizes count
// as coordinates, so they are scaled like its origin. The index is not checked against the kind's
// count.
TNumberKind NumberKindOf(TObjectType type, std::size_t index) {
    if (index == MaterialNumber) return TNumberKind::Material;
    if (type == TObjectType::Box && index >= std::size_t(BoxLayout::Faces))
        return TNumberKind::Plain;
    return TNumberKind::Coordinate;
}

std::size_t NumberCountOf(TObjectType type) {
    switch (type) {
        case TObjectType::Wall:
            return WallLayout::Count;
        case TObjectType::Box:
            return BoxLayout::Count;
        default:
            return 0;
    }
}

std::vector<double> ValueNumbers(const TObjectNumbers& numbers) {
    std::vector<double> value(NumberCountOf(TypeOf(numbers)));
    value[MaterialNumber] = MaterialOf(numbers);
    if (const auto* wall = std::get_if<TWallNumbers>(&numbers)) {
        for (int corner = 0; corner < WallLayout::Corners; ++corner)
            PutVertex(value, WallLayout::FirstCorner + 3 * corner,
                      wall->corners[std::size_t(corner)]);
        return value;
    }
    const auto& box = std::get<TBoxNumbers>(numbers);
    PutVertex(value, BoxLayout::Origin, box.origin);
    // The value lists sizes as x, z, y: a box 2 wide, 3 high and 4 deep is written 2, 4, 3.
    value[BoxLayout::Sizes] = box.size.x;
    value[BoxLayout::Sizes + 1] = box.size.z;
    value[BoxLayout::Sizes + 2] = box.size.y;
    for (int face = 0; face < FaceCount; ++face)
        value[std::size_t(BoxLayout::Faces + face)] = box.faces[std::size_t(face)];
    return value;
}

std::optional<TObjectNumbers> FromValueNumbers(TObjectType type, const std::vector<double>& value) {
    // The test for 0 is needed besides the length: an empty list would match a kind without
    // numbers and then be read as a box.
    if (NumberCountOf(type) == 0 || value.size() != NumberCountOf(type)) return std::nullopt;
    if (type == TObjectType::Wall) {
        TWallNumbers wall{value[MaterialNumber], {}};
        for (int corner = 0; corner < WallLayout::Corners; ++corner)
            wall.corners[std::size_t(corner)] =
                VertexAt(value, WallLayout::FirstCorner + 3 * corner);
        return wall;
    }
    // Undoes the swap in ValueNumbers: the height is taken from the third size and the depth from
    // the second.
    TBoxNumbers box{
        value[MaterialNumber],
        VertexAt(value, BoxLayout::Origin),
        {value[BoxLayout::Sizes], value[BoxLayout::Sizes + 2], value[BoxLayout::Sizes + 1]},
        {}};
    for (int face = 0; face < FaceCount; ++face)
        box.faces[std::size_t(face)] = value[std::size_t(BoxLayout::Faces + face)];
    return box;
}

TNumberName NumberNameOf(TObjectType type, std::size_t index) {
    using namespace SceneSchema;
    static constexpr const char* Axes[] = {"x", "y", "z"};
    static constexpr const char* SizeAxes[] = {"x", "z", "y"};  // as the value orders them
    // Has to follow the order of TBoxNumbers' faces, since the index into the value picks the
    // name.
    static constexpr const char* FaceNames[] = {"front", "right", "back", "left", "bottom", "top"};
    const int i = int(index);
    if (i == MaterialNumber) return {"material", "ID"};
    if (type == TObjectType::Wall && i < WallLayout::Count) {
        // Three numbers to a corner: index FirstCorner + 7 gives 7 / 3 = 2, so "corner 3", and 7 %
        // 3 = 1, so "y".
        const int corner = (i - WallLayout::FirstCorner) / 3;
        return {"corner " + std::to_string(corner + 1), Axes[(i - WallLayout::FirstCorner) % 3]};
    }
    if (type == TObjectType::Box && i < BoxLayout::Sizes)
        return {"origin", Axes[i - BoxLayout::Origin]};
    if (type == TObjectType::Box && i < BoxLayout::Faces)
        return {"size", SizeAxes[i - BoxLayout::Sizes]};
    if (type == TObjectType::Box && i < BoxLayout::Count)
        return {"faces", FaceNames[i - BoxLayout::Faces]};
    // An index past the kind's last number, or a kind without numbers, is named by the index
    // itself.
    return {"number", std::to_string(i)};
}
