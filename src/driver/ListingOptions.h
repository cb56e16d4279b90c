#pragma once

// The listing style, chosen on the command line before anything is printed.
struct ListingOptions {
    bool braced = false;   // true: braced style; false: flat style
};

extern ListingOptions listingOptions;
