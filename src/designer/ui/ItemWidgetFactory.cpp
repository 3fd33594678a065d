#include "designer/ui/ItemWidgetFactory.h"
