// Classes for tools/javap-check --list whose values sit at the edges of what
// the listing writes: texts with every escape (controls, U+0000, C1 controls,
// lone surrogates, a supplementary character, quotes and backslashes), floats
// and doubles at their limits, switches with negative and sparse keys, pushes
// of both signs, and flags of every context javac sets (bridge, varargs,
// synthetic, enum, annotation, mandated parameters with -parameters).
// Compiled with: javac -g -parameters -d OUT fx/*.java
package fx;

import java.util.function.IntSupplier;

public class Edges implements Comparable<Edges> {
    static final String ESCAPES = "\t\n\r\"\\ \0 \u0001\u001f \u007f \u0080\u009f \u00a0 é \u2028 \uffff";
    static final String SURROGATES = "\uD800 \uDFFF \uDBFF\uDC00 \uD83D\uDE00 x\uD83D";
    static final String ENDS_IN_SPACES = "  spaces  ";
    static final float[] FLOATS = {Float.MIN_VALUE, Float.MAX_VALUE, Float.MIN_NORMAL, 1e-10f, 3.4e38f,
            2147483648f, 123456789f, 0.1f, 1e7f, 16777217f, -0.0f};
    static final double[] DOUBLES = {Double.MIN_VALUE, Double.MAX_VALUE, Double.MIN_NORMAL, Math.PI, 1e22, 1e23,
            9007199254740993.0, 0.1, 1e-4, -0.0};
    static final float NAN_F = Float.NaN, INF_F = Float.POSITIVE_INFINITY, NEG_F = -1.5e-7f;
    static final double NAN_D = Double.NaN, INF_D = Double.NEGATIVE_INFINITY, LAST = 4.9e-324;
    static final long MIN_LONG = Long.MIN_VALUE, MAX_LONG = Long.MAX_VALUE;
    static final int MIN_INT = Integer.MIN_VALUE, MAX_INT = Integer.MAX_VALUE;
    volatile int shared;
    transient int notSaved;

    enum Kind { ONE, TWO }

    @interface Marker { boolean on() default true; char c() default '\n'; byte b() default -3; short s() default -300; }

    public int compareTo(Edges other) {
        return 0;
    }

    static int pushes(int k) {
        return k * -3 + 127 - 128 + -300 + 32767 - 32768;
    }

    static int dense(int k) {
        switch (k) {
            case -2: return 1;
            case -1: return 2;
            case 0: return 3;
            case 1: return 4;
            default: return 0;
        }
    }

    static int sparse(int k) {
        switch (k) {
            case Integer.MIN_VALUE: return 1;
            case -70000: return 2;
            case 1000: return 3;
            case Integer.MAX_VALUE: return 4;
            default: return 0;
        }
    }

    static synchronized int varargs(String... names) throws java.io.IOException, InterruptedException {
        try {
            return names.length;
        } catch (IllegalStateException | UnsupportedOperationException e) {
            return -1;
        } finally {
            Thread.yield();
        }
    }

    class Inner {
        IntSupplier supplier() {
            return () -> shared;
        }
    }
}
