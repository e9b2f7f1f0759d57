#pragma once
// A tie from something that animates a material (a tween of its colour) to the material, listed on it.

namespace sk {

class Material;

// Lets whatever looks for a material's animations walk the material's own list instead of every
// animation; destroying the material cuts the ties (linkedMaterial then reads null).
class MaterialLink {
  public:
    MaterialLink(const MaterialLink&) = delete;
    MaterialLink& operator=(const MaterialLink&) = delete;

    // Ties this to `material`, cutting any earlier tie.
    void link(Material& material);
    void unlink();
    Material* linkedMaterial() const { return material_; }

    // The ties listed on `material`. A walk must not go on from a tie after a call that may cut ties.
    static MaterialLink* firstOn(const Material& material);
    MaterialLink* nextOnMaterial() const { return next_; }

  protected:
    MaterialLink() = default;
    ~MaterialLink() { unlink(); }

  private:
    friend class Material;
    Material* material_ = nullptr;
    MaterialLink* previous_ = nullptr;
    MaterialLink* next_ = nullptr;
};

} // namespace sk
