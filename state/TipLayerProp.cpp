#include "state/TipLayerProp.h"

TipLayerProp* TipLayerProp::create() { return engine::createWithInit(new TipLayerProp()); }
