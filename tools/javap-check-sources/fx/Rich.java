// Classes for tools/javap-check --list that hold what the JDK's classes
// barely do: type annotations of every target type with type paths, visible
// and invisible parameter annotations, element values of every tag,
// annotation defaults, a record with annotated components, and two modules
// with every kind of directive. Compiled with javac 17, from this folder:
//   javac -g -d OUT fx/*.java
//   javac -g --module-version 3.1-x -d OUT/mod $(find mod -name '*.java')
//   javac -g -p OUT/mod -d OUT/mod2 $(find mod2 -name '*.java')
// then checked with: tools/javap-check --list build/tumbex-list OUT
package fx;

import java.lang.annotation.*;
import java.util.*;
import java.util.function.*;
import java.io.Serializable;

@Retention(RetentionPolicy.RUNTIME)
@Target({ElementType.TYPE_USE, ElementType.TYPE_PARAMETER})
@interface TV { int value() default 0; }

@Retention(RetentionPolicy.CLASS)
@Target({ElementType.TYPE_USE, ElementType.TYPE_PARAMETER})
@interface TI { String value() default ""; }

@Retention(RetentionPolicy.RUNTIME)
@interface Inner { String name(); long[] ls() default {1L, 2L}; }

@Retention(RetentionPolicy.RUNTIME)
@interface All {
    byte b() default 1;
    char c() default 'x';
    double d() default 1.5;
    float f() default 2.5f;
    int i() default 3;
    long j() default 4L;
    short s() default 5;
    boolean z() default true;
    String str() default "d\u00e9fault \"q\"";
    ElementType e() default ElementType.FIELD;
    Class<?> cls() default Map.Entry.class;
    Class<?> prim() default int.class;
    Class<?> vd() default void.class;
    Inner ann() default @Inner(name = "n");
    int[] arr() default {};
    String[] strs() default {"a", "b"};
    Inner[] anns() default {@Inner(name = "x"), @Inner(name = "y", ls = {})};
}

@Retention(RetentionPolicy.CLASS)
@interface Hidden { int value(); }

@All(b = -1, c = '\n', d = Double.NaN, f = -0.0f, i = Integer.MIN_VALUE, j = Long.MAX_VALUE, s = -2, z = false,
     str = "", e = ElementType.TYPE, cls = String[][].class, ann = @Inner(name = "m", ls = 7L), arr = {1, 2, 3})
@Hidden(4)
@Deprecated(since = "9", forRemoval = true)
public class Rich<@TV(1) T extends @TI("b") Comparable<T>> extends @TV(2) AbstractList<@TV(3) String>
        implements @TI Serializable, @TV(4) Comparable<Rich<T>> {
    @TV(5) List<@TI("f") ? extends @TV(6) Number> @TV(7) [] field;
    @All @Hidden(1) int plain;
    Map.@TV(8) Entry<String, @TV(9) int @TI [] @TV(10) []> nested;
    Rich<T>.@TV(11) Part part;

    class Part {}

    @Override public @TV(12) String get(int index) { return null; }
    @Override public int size() { return 0; }
    void receiver(@TV(31) Rich<T> this, Object o) { boolean b = o instanceof @TV(32) String; if (b) { o = null; } }
    class Part2 { Part2(@TI("r") Rich<T> Rich.this) {} }
    public <V extends @TV(33) List<? super @TI("w") V>> V[] bounds() { return null; }
    @Override public int compareTo(Rich<T> o) { return 0; }

    public <@TV(13) U extends @TV(14) Object & @TI("i") Runnable> @TV(15) U method(
            @Hidden(2) @All final @TV(16) String a, int b, @Deprecated @TI("p") long c, @TV(17) U... rest)
            throws @TV(18) RuntimeException, @TI("t") Exception {
        @TV(19) Object local = a;
        for (@TI("l") int k = 0; k < b; k++) {
            if (local instanceof @TV(20) String s) { local = s + k; }
        }
        try (@TV(21) AutoCloseable r = () -> {}) {
            Object o = (@TV(22) CharSequence & @TI("c") Comparable<String>) "x";
            Object n = new @TV(23) ArrayList<@TV(24) String>();
            Supplier<List<String>> sup = @TV(25) ArrayList::new;
            Function<Object, String> f = @TV(26) String::valueOf;
            Object g = Collections.<@TV(27) String>emptyList();
            Object h = new <@TV(28) String>Generic("q");
            Function<String, List<String>> single = Collections::<@TV(34) String>singletonList;
            Function<String, Generic> make = Generic::<@TV(35) String>new;
            double[][] grid = new double[b][c > 0 ? 2 : 3];
            long w = c;
            while (w > 0) { w -= b == 0 ? 1 : b; }
            grid[0][0] = w;
            local = grid;
        } catch (@TV(29) IllegalStateException | @TI("u") IllegalArgumentException e) {
            local = e;
        } catch (Exception e) {
            throw new RuntimeException(e);
        }
        return null;
    }

    Rich(@TV(30) int a, @Hidden(3) String... b) { }
    Rich() { this(0); }

    static class Generic { <X> Generic(X x) {} }

    static String stackFrames(Object o, int n) {
        String r = null;
        switch (n) {
            case 0: r = "a"; break;
            case 1: { long l = n; float f = l; double d = f; r = "" + d; break; }
            case 2: { Object[] arr = new Object[n]; r = arr.length > 0 ? "x" : null; break; }
            default: r = o == null ? "n" : o.toString();
        }
        int x = 0, y = 1, z = 2;
        if (n > 5) { x = y + z; }
        return r + x;
    }

    Rich(boolean flag) {
        this(flag ? 1 : 2, flag ? "a" : "b");
    }
}

enum Kind {
    A, B { void f() {} };
    void f() {}
    Kind() {}
}
