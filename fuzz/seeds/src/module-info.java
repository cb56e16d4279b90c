// The module of the fuzz seeds: a Module attribute and its pool entries.
module seeds {
    requires java.base;
    exports seeds;
    uses java.lang.Runnable;
}
