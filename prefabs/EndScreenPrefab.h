#pragma once
// The end screen's results plate, stars and confetti (EndScreenResults), between its title and its
// next button.

namespace sk {

class SceneNode;

void buildEndResults(SceneNode& endUI);

} // namespace sk
