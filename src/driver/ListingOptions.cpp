#include "driver/ListingOptions.h"

ListingOptions listingOptions;
