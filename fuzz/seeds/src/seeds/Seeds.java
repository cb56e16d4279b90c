// Seeds for the fuzz corpus in the current format, compiled here with
//   javac -g -parameters -d fuzz/seeds/classes fuzz/seeds/src/module-info.java fuzz/seeds/src/seeds/*.java fuzz/seeds/src/seeds/layouts/*.java
// (javac 17). Each part brings attributes or pool entries of its own: a
// record, an enum with a switch on it, a sealed interface, nested classes,
// lambdas and method references, string concatenation and switches, generics
// and annotations.
package seeds;

import java.util.List;
import java.util.function.Function;

public class Seeds {
    public record Point(int x, int y) {
        public Point {
            if (x < 0) throw new IllegalArgumentException("x=" + x);
        }
    }

    public enum Colour { RED, GREEN, BLUE }

    public sealed interface Shape permits Circle, Square {}
    public static final class Circle implements Shape {}
    public static final class Square implements Shape {}

    @Deprecated
    static int old;

    static String name(Colour colour) {
        switch (colour) {
        case RED: return "red";
        case GREEN: return "green";
        default: return "blue";
        }
    }

    static int code(String text) {
        return switch (text) {
        case "alpha" -> 1;
        case "beta" -> 2;
        default -> text.length();
        };
    }

    static <T extends Comparable<T>> T largest(List<T> items) {
        T best = null;
        for (T item : items)
            if (best == null || item.compareTo(best) > 0) best = item;
        return best;
    }

    static Function<Integer, String> formatter(String prefix) {
        Runnable inner = new Runnable() {
            public void run() { old++; }
        };
        inner.run();
        return n -> prefix + n + Integer.toHexString(n);
    }

    static long wide(long a, long b) {
        int[] big = new int[3];
        big[0] += 40000;
        int count = 0;
        count += 300;
        return a * b + count + big.length;
    }
}
