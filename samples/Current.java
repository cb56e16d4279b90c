// A small class of our own as a current compiler writes it, for the current
// reading: a lambda and a string concatenation (both invokedynamic, with
// their bootstrap methods) and an increment too large for one byte (wide iinc).
// Compiled with: javac -g -d samples samples/Current.java (javac 17)
import java.util.function.IntUnaryOperator;

public class Current {
    static String describe(int x) {
        return "x=" + x;
    }

    static int step(int total) {
        total += 1000;
        return total;
    }

    static IntUnaryOperator adder(int k) {
        return n -> n + k;
    }
}
