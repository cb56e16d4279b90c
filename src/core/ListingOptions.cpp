/*
 * Holds the program-wide options, initially flat style, early reading, listing output.
 */
#include "core/ListingOptions.h"

ListingOptions listingOptions;
