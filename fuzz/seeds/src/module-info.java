// The module of the fuzz seeds: a Module attribute and its pool entries,
// with requires of each kind, qualified exports and opens, uses and provides.
module seeds {
    requires java.base;
    requires transitive java.logging;
    requires static java.sql;
    exports seeds;
    exports seeds.layouts to java.logging, java.sql;
    opens seeds.layouts to java.logging;
    uses java.lang.Runnable;
    provides java.lang.Runnable with seeds.layouts.Task;
}
