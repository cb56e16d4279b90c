import java.lang.annotation.ElementType;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;
import java.util.List;

// The attributes that tumbex-list lists field by field in the current
// reading: a record, annotations and their defaults, a type annotation, and
// the frames of a loop.
public class Attributes {
    @Retention(RetentionPolicy.RUNTIME)
    @interface Note {
        String value() default "none";
        int level() default 1;
    }

    @Target(ElementType.TYPE_USE)
    @Retention(RetentionPolicy.RUNTIME)
    @interface Checked {
    }

    record Point(@Note("x") int x, int y) {
    }

    @Note(value = "sum", level = 2)
    static int sum(List<@Checked Integer> values) {
        int total = 0;
        for (int v : values)
            if (v > 0)
                total += v;
        return total;
    }
}
