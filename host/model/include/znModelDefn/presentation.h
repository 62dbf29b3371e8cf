#pragma once

#include <vector>

#include <znModelDefn/entity.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

class layer_set : public entity {
public:
    const char* getClassName() const override { return "layer_set"; }
};

class style_set : public entity {
public:
    const char* getClassName() const override { return "style_set"; }
};

// How a model is shown: its layers and its styles.
class model_presentation : public entity {
public:
    void setLayerSet(const Reference<layer_set>& layers) { layerSet = layers; }
    void setStyleSet(const Reference<style_set>& styles) { styleSet = styles; }
    const Reference<layer_set>& getLayerSet() const noexcept { return layerSet; }
    const Reference<style_set>& getStyleSet() const noexcept { return styleSet; }
    const char* getClassName() const override { return "model_presentation"; }

private:
    Reference<layer_set> layerSet;
    Reference<style_set> styleSet;
};

// The presentations of a model definition, in the order they were added. A member of
// model_definition, not an entity of its own.
class model_style_layer {
public:
    void addPresentation(const Reference<model_presentation>& presentation) {
        presentations.push_back(presentation);
    }
    const std::vector<Reference<model_presentation>>& getPresentations() const noexcept {
        return presentations;
    }

private:
    std::vector<Reference<model_presentation>> presentations;
};

} // namespace znModelDefn
