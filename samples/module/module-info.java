// A module for the listing of its Module attribute.
module tumbex.samples {
    requires transitive java.logging;
    uses java.lang.Runnable;
}
