// The six route topographies the library carries, one per board layout. The routing library
// creates them by their registered names.
#pragma once

#include "qmiox/tRouteTopography.h"

#define QVELRU_ROUTE_TOPOGRAPHY(NS)                                               \
    namespace NS {                                                                \
    class tTopography final : public ::nQVELX100::tRouteTopography<tTopography> { \
        QVELRU_CLASS_FRAME()                                                      \
      public:                                                                     \
        static const ::nQVELX100::tTopographyData& data();                        \
    };                                                                            \
    }

// PCI and PXI, older generation.
QVELRU_ROUTE_TOPOGRAPHY(nPCIOstrel)
QVELRU_ROUTE_TOPOGRAPHY(nPXIOstrel)
// PCI and PXI, newer generation, 37-pin connector.
QVELRU_ROUTE_TOPOGRAPHY(nDravikOstrelPCI37Pin)
QVELRU_ROUTE_TOPOGRAPHY(nDravikOstrelPXI37Pin)
// PCI Express and PXI Express, newer generation.
QVELRU_ROUTE_TOPOGRAPHY(nPCIeDravikOstrel)
QVELRU_ROUTE_TOPOGRAPHY(nPXIeDravikOstrel)

#undef QVELRU_ROUTE_TOPOGRAPHY
