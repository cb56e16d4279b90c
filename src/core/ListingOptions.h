#pragma once

// How the class file is read: the early format exactly, or the current
// format (the pool tags, instruction set and attributes of today's class
// files, every attribute bounded by its length).
enum class Reading { Early, Current };

// What a run writes: the annotated text listing (and --check's lines for
// people), a JSON document of the listing's items per class (the current
// reading only), or --check's results as JSON Lines.
enum class OutputFormat { Listing, Json, Jsonl };

// The listing style and the reading, chosen once per run before the first
// phase and handed to the listing writer.
struct ListingOptions {
    bool braced = false;   // true: braced style; false: flat style
    Reading reading = Reading::Early;
    OutputFormat format = OutputFormat::Listing;

    bool current() const { return reading == Reading::Current; }
    bool json() const { return format == OutputFormat::Json; }
};
